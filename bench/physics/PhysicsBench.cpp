// Query and wheel costs on a generated city block: 2,000 static boxes and 100 moving bodies.
// Prints the cost per ray, sphere and capsule sweep, ray fan and sphere overlap of the fast path
// and of Bullet's own query, the cost of one physics step with 10, 100 and 300 wheeled cars, and
// the driving figures of one 1,400 kg car: 0-50 km/h, coasting to rest with the throttle released,
// braking.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

using namespace eng;

constexpr int kGroundLayer = 8;
constexpr int kCarLayer = 13;
using WallClock = std::chrono::steady_clock;

namespace {

std::mt19937 rng(7);
float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

// A 45 x 45 block grid of 8 m buildings on 14 m pitch (2,025 boxes) and a ground slab.
void buildCity(World& w) {
    SceneObject* g = w.createObject("Ground");
    g->layer = kGroundLayer;
    g->setPosition({0, -0.5f, 0});
    g->addComponent<BoxCollider>()->setSize({700, 1, 700});
    int n = 0;
    for (int z = 0; z < 45 && n < 2000; ++z)
        for (int x = 0; x < 45 && n < 2000; ++x, ++n) {
            SceneObject* b = w.createObject("Building");
            float h = uni(4, 30);
            b->setPosition({x * 14.0f - 315.0f, h * 0.5f, z * 14.0f - 315.0f});
            b->addComponent<BoxCollider>()->setSize({uni(6, 9), h, uni(6, 9)});
        }
}

SceneObject* makeCar(World& w, const Vec3& at, float yaw) {
    SceneObject* car = w.createObject("Car");
    car->layer = kCarLayer;
    car->setPositionAndRotation(at, Quat::euler(0, yaw, 0));
    car->addComponent<BoxCollider>()->setSize({1.8f, 0.9f, 4.2f});
    auto* rb = car->addComponent<RigidBody>();
    rb->setMass(1400.0f);
    rb->setCenterOfMass({0, -0.3f, 0});
    const Vec3 p[4] = {
        {-0.8f, -0.1f, 1.35f}, {0.8f, -0.1f, 1.35f}, {-0.8f, -0.1f, -1.35f}, {0.8f, -0.1f, -1.35f}};
    for (int i = 0; i < 4; ++i) {
        SceneObject* wo = w.createObject("Wheel", car);
        wo->setLocalPosition(p[i]);
        auto* wh = wo->addComponent<Wheel>();
        if (i >= 2) wh->motorTorque = 400.0f;
        if (i < 2) wh->steerAngle = 5.0f;
    }
    return car;
}

// A point on a street (between the building rows), 0.5 m up.
Vec3 streetPoint() {
    int lane = std::uniform_int_distribution<int>(0, 44)(rng);
    float along = uni(-315, 315);
    float off = lane * 14.0f - 315.0f + 7.0f;
    return rng() % 2 ? Vec3(off, 0.5f, along) : Vec3(along, 0.5f, off);
}

// One car on an open road: 0-50 km/h on 1,000 N*m per rear wheel, then released (or braked with
// 3,000 N*m) until it stops. Prints the time to 50 and the distance and time to rest.
void carFigures(bool brake) {
    World w;
    SceneObject* g = w.createObject("Ground");
    g->layer = kGroundLayer;
    g->setPosition({0, -0.5f, 0});
    g->addComponent<BoxCollider>()->setSize({4000, 1, 4000});
    SceneObject* car = makeCar(w, {0, 0.7f, 0}, 0.0f);
    auto* rb = car->getComponent<RigidBody>();
    std::vector<Wheel*> wheels;
    for (SceneObject* c : car->children()) wheels.push_back(c->getComponent<Wheel>());
    auto set = [&](float motor, float brakeTorque) {
        for (size_t i = 0; i < wheels.size(); ++i) {
            wheels[i]->steerAngle = 0.0f;
            wheels[i]->motorTorque = i >= 2 ? motor : 0.0f;
            wheels[i]->brakeTorque = brakeTorque;
        }
    };
    set(0, 0);
    for (int i = 0; i < 50; ++i) w.frame(0.02f);
    set(1000, 0);
    float t = 0;
    for (; rb->velocity().length() * 3.6f < 50.0f && t < 30; t += 0.02f) w.frame(0.02f);
    Vec3 start = car->position();
    set(0, brake ? 3000.0f : 0.0f);
    float t2 = 0;
    for (; rb->velocity().length() * 3.6f > 0.1f && t2 < 120; t2 += 0.02f) w.frame(0.02f);
    if (!brake) std::printf("car 1,400 kg: 0-50 km/h %.2f s\n", t);
    std::printf("car 1,400 kg: 50-0 km/h %s: %.1f m in %.1f s\n",
                brake ? "braking 3,000 N*m" : "coasting, released", Vec3::distance(start, car->position()),
                t2);
}

// The best of several rounds, so that a busy machine disturbs the figure less.
template <class F>
double perCallNs(int n, F&& f, int rounds = 5) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = WallClock::now();
        for (int i = 0; i < n; ++i) f(i);
        best = std::min(best, std::chrono::duration<double, std::nano>(WallClock::now() - t0).count() / n);
    }
    return best;
}

bool sameHit(bool a, const RaycastHit& x, bool b, const RaycastHit& y) {
    if (a != b) return false;
    return !a || (x.collider == y.collider && x.distance == y.distance && x.point.x == y.point.x &&
                  x.point.y == y.point.y && x.point.z == y.point.z && x.normal.x == y.normal.x &&
                  x.normal.y == y.normal.y && x.normal.z == y.normal.z);
}

}  // namespace

int main(int argc, char** argv) {
    // "queries" stops after the query figures; "rays" only casts the fast street rays (profiling).
    const std::string mode = argc > 1 ? argv[1] : "";
    World w;
    PhysicsWorld& pw = w.system<PhysicsWorld>();
    buildCity(w);
    // 100 moving bodies: crates and balls dropped on the streets.
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = w.createObject("Body");
        o->setPosition(streetPoint() + Vec3(0, uni(0.5f, 3), 0));
        if (i % 2)
            o->addComponent<BoxCollider>()->setSize({1, 1, 1});
        else
            o->addComponent<SphereCollider>()->setRadius(0.5f);
        o->addComponent<RigidBody>()->setMass(50);
    }
    for (int i = 0; i < 10; ++i) w.frame(0.02f);
    pw.synchronize();
    std::printf("city: %d static colliders, %d bodies\n", pw.staticColliderCount(), pw.bodyCount());

    const int kRays = 20000;
    std::vector<Vec3> origins(kRays), dirs(kRays), downs(kRays), far(kRays), tilted(kRays);
    for (int i = 0; i < kRays; ++i) {
        origins[i] = streetPoint();
        float a = uni(0, 2 * kPi);
        dirs[i] = Vec3(std::sin(a), uni(-0.05f, 0.05f), std::cos(a)).normalized();
        downs[i] = origins[i] + Vec3(0, 3, 0);
        // Line of sight over the roofs: 40 m up, 400 m, slightly downwards.
        far[i] = origins[i] + Vec3(0, 40, 0);
        tilted[i] = Vec3(std::sin(a), uni(-0.2f, 0.0f), std::cos(a)).normalized();
    }
    int sink = 0;
    if (mode == "dump") {
        // Every answer in full (hex floats), to compare builds of the fast path exactly.
        auto dump = [&](bool hit, const RaycastHit& h) {
            if (!hit) {
                std::printf("-\n");
                return;
            }
            Vec3 at = h.collider->object().position();
            std::printf("%a %a %a | %a | %a %a %a | %a %a %a\n", at.x, at.y, at.z, h.distance, h.point.x,
                        h.point.y, h.point.z, h.normal.x, h.normal.y, h.normal.z);
        };
        RaycastHit h;
        for (int i = 0; i < kRays; ++i) {
            dump(pw.raycast(origins[i], dirs[i], &h, 30.0f), h);
            dump(pw.raycast(downs[i], {0, -1, 0}, &h, 10.0f), h);
            dump(pw.raycast(far[i], tilted[i], &h, 400.0f), h);
            dump(pw.sphereCast(origins[i], 0.8f, dirs[i], &h, 30.0f), h);
            // Along the axes, at the road surface and on it (ties with the ground's top face).
            const Vec3 axes[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
            Vec3 onRoad{origins[i].x, i % 3 == 0 ? 0.0f : 0.5f, origins[i].z};
            dump(pw.raycast(onRoad, axes[i % 4], &h, 60.0f), h);
        }
        // A jumble of rotated and scaled boxes, spheres, capsules and a bumpy mesh.
        World jw;
        PhysicsWorld& jp = jw.system<PhysicsWorld>();
        auto at = [] { return Vec3(uni(-60, 60), uni(-2, 15), uni(-60, 60)); };
        for (int i = 0; i < 600; ++i) {
            SceneObject* o = jw.createObject("Shape");
            o->setPositionAndRotation(at(), Quat::euler(uni(-40, 40), uni(0, 360), uni(-40, 40)));
            if (i % 5 == 0) o->setLocalScale({uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2)});
            if (i % 3 == 0) {
                o->addComponent<SphereCollider>()->setRadius(uni(0.2f, 2));
            } else if (i % 3 == 1) {
                auto* c = o->addComponent<CapsuleCollider>();
                c->setRadius(uni(0.2f, 1));
                c->setHeight(uni(0.5f, 5));
                c->setDirection(i % 3);
            } else {
                o->addComponent<BoxCollider>()->setSize({uni(0.3f, 8), uni(0.3f, 8), uni(0.3f, 8)});
            }
        }
        std::vector<Vec3> v;
        std::vector<uint32_t> idx;
        for (int z = 0; z <= 20; ++z)
            for (int x = 0; x <= 20; ++x) v.push_back({x * 3.0f, uni(-0.5f, 0.5f), z * 3.0f});
        for (uint32_t z = 0; z < 20; ++z)
            for (uint32_t x = 0; x < 20; ++x) {
                uint32_t a = z * 21 + x, b = a + 1, c = a + 21, d = c + 1;
                idx.insert(idx.end(), {a, c, b, b, c, d});
            }
        SceneObject* m = jw.createObject("Mesh");
        m->setPositionAndRotation({-30, 0, -30}, Quat::euler(4, 25, 0));
        m->addComponent<MeshCollider>()->setMesh(v, idx);
        jp.synchronize();
        for (int i = 0; i < kRays; ++i) {
            Vec3 o = at() * 1.3f;
            Vec3 d{uni(-1, 1), uni(-0.3f, 0.3f), uni(-1, 1)};
            if (d.sqrLength() < 1e-3f) d = {0, -1, 0};
            dump(jp.raycast(o, d, &h, uni(1, 200)), h);
            if (i % 4 == 0) dump(jp.sphereCast(o, uni(0.1f, 1), d, &h, 60.0f), h);
        }
        // Added last, so that the answers above compare with older dumps line for line: capsule
        // sweeps in both worlds and probe fans (one line per fan) in the city.
        for (int i = 0; i < kRays / 4; ++i) {
            const Vec3 o = at() * 1.3f, axis = Vec3(uni(-1, 1), uni(-1, 1), uni(-1, 1)) * 0.8f;
            dump(jp.capsuleCast(o - axis, o + axis, uni(0.1f, 0.8f), dirs[i], &h, 60.0f), h);
            dump(pw.capsuleCast(origins[i] + Vec3(0, -0.2f, 0), origins[i] + Vec3(0, 1.0f, 0), 0.25f, dirs[i],
                                &h, 30.0f),
                 h);
            Vec3 fan[20];
            float clear[20];
            for (int k = 0; k < 20; ++k) fan[k] = dirs[(i * 20 + k) % kRays];
            pw.raycastDistances(origins[i], fan, 20, 12.0f, clear);
            for (int k = 0; k < 20; ++k) std::printf("%a%c", clear[k], k == 19 ? '\n' : ' ');
        }
        return sink == -1;
    }
    if (mode == "rays") {
        RaycastHit h;
        for (int r = 0; r < 20; ++r)
            for (int i = 0; i < kRays; ++i) sink += pw.raycast(origins[i], dirs[i], &h, 30.0f);
        return sink == -1;
    }
    constexpr int kKinds = 7;
    auto measure = [&](QueryBackend b) {
        pw.setQueryBackend(b);
        RaycastHit h;
        std::array<double, kKinds> r{};
        r[0] = perCallNs(kRays, [&](int i) { sink += pw.raycast(origins[i], dirs[i], &h, 30.0f); });
        r[1] = perCallNs(kRays, [&](int i) { sink += pw.raycast(downs[i], {0, -1, 0}, &h, 10.0f); });
        r[2] = perCallNs(kRays / 4, [&](int i) { sink += pw.raycast(far[i], tilted[i], &h, 400.0f); });
        r[3] =
            perCallNs(kRays / 4, [&](int i) { sink += pw.sphereCast(origins[i], 0.8f, dirs[i], &h, 30.0f); });
        r[4] = perCallNs(kRays / 4, [&](int i) { sink += (int)pw.overlapSphere(origins[i], 3.5f).size(); });
        // A walker's body swept toward a waypoint, and its probe fan (20 headings, 2.5 m).
        r[5] = perCallNs(kRays / 4, [&](int i) {
            sink += pw.capsuleCast(origins[i] + Vec3(0, -0.2f, 0), origins[i] + Vec3(0, 1.0f, 0), 0.25f,
                                   dirs[i], &h, 30.0f);
        });
        r[6] = perCallNs(kRays / 20, [&](int i) {
            Vec3 fan[20];
            float clear[20];
            for (int k = 0; k < 20; ++k) fan[k] = dirs[(i * 20 + k) % kRays];
            pw.raycastDistances(origins[i], fan, 20, 2.5f, clear);
            sink += clear[0] < 1.0f;
        });
        return r;
    };
    auto before = measure(QueryBackend::FastHierarchy);
    auto fast = measure(QueryBackend::Fast);
    auto bullet = measure(QueryBackend::Bullet);
    const char* names[kKinds] = {"ray, 30 m along a street", "ground ray, 10 m down",
                                 "ray over roofs, 400 m",    "sphere sweep r 0.8, 30 m",
                                 "sphere overlap r 3.5",     "capsule sweep r 0.25, 30 m",
                                 "fan of 20 rays, 2.5 m"};
    std::printf("%-28s %15s %12s %12s %8s %8s\n", "query", "hierarchy (us)", "fast (us)", "bullet (us)",
                "vs hier", "vs bullet");
    for (int k = 0; k < kKinds; ++k)
        std::printf("%-28s %15.3f %12.3f %12.3f %7.1fx %7.1fx\n", names[k], before[k] / 1000.0,
                    fast[k] / 1000.0, bullet[k] / 1000.0, before[k] / fast[k], bullet[k] / fast[k]);
    std::printf(
        "(hierarchy: static rays descend the hierarchy; fast: they walk the ground-plane grid; sweeps and\n"
        " overlaps use the hierarchy in both; a fan gathers the shapes within reach once, Bullet casts its\n"
        " rays one by one)\n");

    {
        pw.setQueryBackend(QueryBackend::Fast);
        RaycastHit h;
        const double single = perCallNs(kRays / 20, [&](int i) {
            for (int k = 0; k < 20; ++k)
                sink += pw.raycast(origins[i], dirs[(i * 20 + k) % kRays], &h, 2.5f) && h.distance < 1.0f;
        });
        std::printf("fan of 20 rays, 2.5 m: %.3f us as one fan, %.3f us as 20 rays\n", fast[6] / 1000.0,
                    single / 1000.0);
        // A traffic car's sensor fan: 7 rays of 8 to 25 m cast together (full hits), and the same rays
        // one by one; the answers must be the same.
        const float lens[7] = {25, 25, 25, 14, 14, 8, 8};
        auto fanOf = [&](int i, Vec3* fo, Vec3* fd) {
            for (int k = 0; k < 7; ++k) {
                fo[k] = origins[i];
                fd[k] = dirs[(i * 7 + k) % kRays];
            }
        };
        const double together = perCallNs(kRays / 7, [&](int i) {
            Vec3 fo[7], fd[7];
            RaycastHit hits[7];
            bool found[7];
            fanOf(i, fo, fd);
            sink += pw.raycastEach(fo, fd, lens, 7, hits, found);
        });
        const double alone = perCallNs(kRays / 7, [&](int i) {
            Vec3 fo[7], fd[7];
            fanOf(i, fo, fd);
            for (int k = 0; k < 7; ++k) sink += pw.raycast(fo[k], fd[k], &h, lens[k]);
        });
        int agree = 0;
        for (int i = 0; i < kRays / 7; ++i) {
            Vec3 fo[7], fd[7];
            RaycastHit hits[7];
            bool found[7];
            fanOf(i, fo, fd);
            pw.raycastEach(fo, fd, lens, 7, hits, found);
            for (int k = 0; k < 7; ++k)
                agree += sameHit(found[k], hits[k], pw.raycast(fo[k], fd[k], &h, lens[k]), h);
        }
        std::printf(
            "sensor fan of 7 rays, 8-25 m: %.3f us cast together, %.3f us one by one; %d of %d answers the "
            "same\n",
            together / 1000.0, alone / 1000.0, agree, (kRays / 7) * 7);
    }
    // The grid must give the hierarchy's answers exactly.
    int same = 0, total = 0;
    auto compare = [&](const Vec3& o, const Vec3& d, float len) {
        RaycastHit a, b;
        pw.setQueryBackend(QueryBackend::Fast);
        bool ha = pw.raycast(o, d, &a, len);
        pw.setQueryBackend(QueryBackend::FastHierarchy);
        bool hb = pw.raycast(o, d, &b, len);
        same += sameHit(ha, a, hb, b);
        ++total;
    };
    for (int i = 0; i < kRays; ++i) {
        compare(origins[i], dirs[i], 30.0f);
        compare(downs[i], {0, -1, 0}, 10.0f);
        compare(far[i], tilted[i], 400.0f);
    }
    pw.setQueryBackend(QueryBackend::Fast);
    std::printf("grid and hierarchy answers identical: %d of %d rays\n", same, total);
    {
        // A static collider added or moved rebuilds the static hierarchy and the grid.
        SceneObject* extra = w.createObject("Kiosk");
        extra->setPosition({7, 1, 7});
        extra->addComponent<BoxCollider>()->setSize({2, 2, 2});
        auto t0 = WallClock::now();
        pw.synchronize();
        double ms = std::chrono::duration<double, std::milli>(WallClock::now() - t0).count();
        std::printf("static rebuild (hierarchy and grid over %d colliders): %.2f ms\n",
                    pw.staticColliderCount(), ms);
        w.destroy(extra);
        w.frame(0.02f);
    }

    if (mode == "queries") return sink == -1;
    carFigures(false);
    carFigures(true);

    // Wheeled cars: cost of one physics step (bodies, wheel rays, tyres, Bullet) per car count.
    for (int count : {10, 100, 300}) {
        World cw;
        PhysicsWorld& cp = cw.system<PhysicsWorld>();
        buildCity(cw);
        for (int i = 0; i < count; ++i) makeCar(cw, streetPoint() + Vec3(0, 0.3f, 0), uni(0, 360));
        for (int i = 0; i < 50; ++i) cw.frame(0.02f);  // settle and get going
        const int steps = 200;
        auto t0 = WallClock::now();
        for (int i = 0; i < steps; ++i) cw.frame(0.02f);
        double ms = std::chrono::duration<double, std::milli>(WallClock::now() - t0).count() / steps;
        std::printf("%3d cars: %.3f ms a physics step (%.1f us a car), %d bodies; real time needs < 20 ms\n",
                    count, ms, ms * 1000.0 / count, cp.bodyCount());
    }
    return sink == -1;
}
