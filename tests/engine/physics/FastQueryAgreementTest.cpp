// The query hierarchies must give Bullet's answers: random rays, sphere sweeps and overlaps over a
// random block of rotated, scaled boxes, spheres, capsules, a mesh and some moving bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "PhysicsFixture.h"

namespace eng::test {

class FastQueryAgreement : public PhysicsScene {
protected:
    std::mt19937 rng{1234};
    float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    Vec3 point() { return {uni(-40, 40), uni(-2, 12), uni(-40, 40)}; }

    // Three angles drawn in order (the arguments of a call are evaluated in an order each compiler
    // picks, which would build another scene on another machine).
    Quat randomEuler(float x0, float x1, float y0, float y1, float z0, float z1) {
        const float x = uni(x0, x1), y = uni(y0, y1), z = uni(z0, z1);
        return Quat::euler(x, y, z);
    }

    void SetUp() override {
        for (int i = 0; i < 150; ++i) {
            const Quat q = randomEuler(-30, 30, 0, 360, -30, 30);
            const Vec3 at = point();
            const Vec3 size{uni(0.3f, 6), uni(0.3f, 6), uni(0.3f, 6)};
            SceneObject* o = box("Box" + std::to_string(i), at, size, i % 3 == 0 ? kGroundLayer : 0, q);
            if (i % 4 == 0) o->setLocalScale({uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2)});
        }
        for (int i = 0; i < 40; ++i) {
            const Vec3 at = point();
            sphere("Sphere" + std::to_string(i), at, uni(0.2f, 2.0f), kNpcLayer);
        }
        for (int i = 0; i < 40; ++i) {
            SceneObject* o = world.createObject("Capsule" + std::to_string(i));
            const Vec3 at = point();
            const float pitch = uni(0, 360), yaw = uni(0, 360);
            o->setPositionAndRotation(at, Quat::euler(pitch, yaw, 0));
            auto* c = o->addComponent<CapsuleCollider>();
            c->setRadius(uni(0.2f, 1.0f));
            c->setHeight(uni(0.5f, 4.0f));
            c->setDirection(i % 3);
        }
        // A bumpy mesh patch.
        std::vector<Vec3> v;
        std::vector<uint32_t> idx;
        const int n = 12;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x) v.push_back({x * 2.0f, uni(-0.5f, 0.5f), z * 2.0f});
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                uint32_t a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
                idx.insert(idx.end(), {a, c, b, b, c, d});
            }
        SceneObject* m = world.createObject("Mesh");
        m->setPositionAndRotation({-10, 1, -10}, Quat::euler(5, 20, 0));
        m->addComponent<MeshCollider>()->setMesh(v, idx);
        // Moving bodies, stepped a little so that they are somewhere in flight.
        for (int i = 0; i < 20; ++i) {
            const Vec3 at = point() + Vec3(0, 20, 0);
            SceneObject* o =
                box("Body" + std::to_string(i), at, {1, 0.8f, 2}, kCarLayer, Quat::euler(0, uni(0, 360), 0));
            body(o, 100.0f)->setAngularVelocity({uni(-1, 1), uni(-1, 1), uni(-1, 1)});
        }
        run(0.3f);
    }

    Vec3 freeOrigin(float radius) {
        for (;;) {
            Vec3 o = point();
            if (!physics().checkSphere(o, radius + 0.05f, kAllLayers)) return o;
        }
    }
    Vec3 direction() {
        Vec3 d{uni(-1, 1), uni(-1, 1), uni(-1, 1)};
        return d.sqrLength() < 1e-4f ? Vec3(0, 0, 1) : d.normalized();
    }
};

// Bullet's convex-cast ray tests (its default sub-simplex cast and its GJK cast) stop within a few
// millimetres of a surface and can wrongly graze or miss an edge, each in its own cases; ours are
// exact. So every hit of ours is checked to lie on the surface with free space just before it, and
// must equal one of Bullet's two answers in all but a few edge grazes.
struct Answer {
    bool hit = false;
    RaycastHit h;
};

static bool same(const Answer& a, const Answer& b, float tol) {
    if (a.hit != b.hit) return false;
    return !a.hit || (a.h.collider == b.h.collider && std::fabs(a.h.distance - b.h.distance) <= tol);
}

TEST_F(FastQueryAgreement, RaysAgreeWithBullet) {
    int hits = 0, disagreements = 0, edgeNormals = 0;
    for (int i = 0; i < 3000; ++i) {
        Vec3 o = freeOrigin(0.0f);
        Vec3 d = direction();
        float len = uni(1, 80);
        LayerMask mask = i % 5 == 0 ? ~layerBit(kGroundLayer) : kAllLayers;
        Answer fast, sub, gjk;
        physics().setQueryBackend(QueryBackend::Bullet);
        sub.hit = physics().raycast(o, d, &sub.h, len, mask);
        physics().setQueryBackend(QueryBackend::BulletGjk);
        gjk.hit = physics().raycast(o, d, &gjk.h, len, mask);
        physics().setQueryBackend(QueryBackend::Fast);
        fast.hit = physics().raycast(o, d, &fast.h, len, mask);
        hits += fast.hit;
        if (fast.hit) {
            EXPECT_LT(Vec3::distance(fast.h.collider->closestPoint(fast.h.point), fast.h.point), 1e-3f)
                << "ray " << i;
            EXPECT_FALSE(physics().checkSphere(o + d * std::max(0.0f, fast.h.distance - 2e-3f), 0.0f, mask))
                << "ray " << i;
        }
        const Answer* match = same(fast, sub, 2e-3f) ? &sub : (same(fast, gjk, 2e-3f) ? &gjk : nullptr);
        if (match) {
            if (fast.hit) {
                EXPECT_NEAR(Vec3::distance(fast.h.point, match->h.point), 0.0f, 3e-3f) << "ray " << i;
                // Right on an edge either face's normal is fair.
                edgeNormals += Vec3::dot(fast.h.normal, match->h.normal) < 0.98f;
            }
            continue;
        }
        ++disagreements;
        // What remains must be an edge graze: a 5 cm sweep of ours meets what Bullet hit.
        const Answer& b = sub.hit ? sub : gjk;
        if (b.hit) {
            RaycastHit g;
            EXPECT_TRUE(physics().sphereCast(o, 0.05f, d, &g, len, mask) &&
                        (g.collider == b.h.collider || std::fabs(g.distance - b.h.distance) < 0.05f))
                << "ray " << i;
        }
    }
    std::printf("rays: %d hits, %d answers different from both of Bullet's (edge grazes), %d edge normals\n",
                hits, disagreements, edgeNormals);
    EXPECT_GT(hits, 500);
    EXPECT_LE(disagreements, hits / 40);
    EXPECT_LE(edgeNormals, hits / 100);
}

TEST_F(FastQueryAgreement, SphereSweepsAgreeWithBullet) {
    int hits = 0, grazes = 0, loose = 0;
    for (int i = 0; i < 1000; ++i) {
        float r = uni(0.1f, 1.2f);
        Vec3 o = freeOrigin(r);
        Vec3 d = direction();
        float len = uni(1, 60);
        RaycastHit fast, bullet;
        physics().setQueryBackend(QueryBackend::Bullet);
        bool hb = physics().sphereCast(o, r, d, &bullet, len);
        physics().setQueryBackend(QueryBackend::Fast);
        bool hf = physics().sphereCast(o, r, d, &fast, len);
        if (hf) {
            // The sphere touches the collider at the reported point and is free just before.
            Vec3 c = o + d * fast.distance;
            EXPECT_NEAR(Vec3::distance(c, fast.collider->closestPoint(c)), r, 2e-3f) << "sweep " << i;
            EXPECT_FALSE(
                physics().checkSphere(o + d * std::max(0.0f, fast.distance - 2e-3f), r - 1e-3f, kAllLayers))
                << "sweep " << i;
        }
        if (hf != hb) {
            // A graze: a slightly thinner or fatter sweep changes the answer.
            RaycastHit g;
            bool graze = hf ? !physics().sphereCast(o, std::max(r - 0.05f, 0.0f), d, &g, len) ||
                                  g.collider != fast.collider
                            : physics().sphereCast(o, r + 0.05f, d, &g, len);
            EXPECT_TRUE(graze || std::max(fast.distance, bullet.distance) > len - 0.1f) << "sweep " << i;
            ++grazes;
            continue;
        }
        if (!hf) continue;
        ++hits;
        // Bullet rounds box edges by its collision margin (4 cm), which at grazing angles moves its
        // answer by decimetres along the sweep; its sphere still stands no deeper than the margin.
        if (fast.collider == bullet.collider) {
            Vec3 cb = o + d * bullet.distance;
            EXPECT_GT(Vec3::distance(cb, bullet.collider->closestPoint(cb)), r - 0.045f) << "sweep " << i;
        }
        // The same margin can also stop Bullet's sweep short of the true contact, by up to its width.
        EXPECT_LE(fast.distance, bullet.distance + 0.045f) << "sweep " << i;
        if (std::fabs(fast.distance - bullet.distance) > 5e-3f) ++loose;
    }
    std::printf("sphere sweeps: %d hits, %d grazes, %d off by more than 5 mm\n", hits, grazes, loose);
    EXPECT_GT(hits, 200);
    EXPECT_LT(grazes, hits / 20);
    EXPECT_LT(loose, hits / 3);
}

// A probe fan answers exactly what its rays one by one answer, moving bodies and meshes included,
// also for rays along a face (a kerb's top at the probe's height).
TEST_F(FastQueryAgreement, RayFansGiveTheDistancesOfSingleRays) {
    box("Kerb", {0, 0.075f, 0}, {30, 0.15f, 0.3f});
    std::vector<Vec3> dirs(20);
    std::vector<float> fan(20);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 o = i % 4 == 0 ? Vec3(uni(-10, 10), 0.075f + 0.075f, uni(-1, 1)) : freeOrigin(0.0f);
        const float reach = uni(0.5f, 6.0f);
        for (int k = 0; k < 20; ++k) {
            const Vec3 d = direction();
            dirs[k] = i % 4 == 0 ? Vec3(d.x, 0, d.z) * 3.0f : d * 1.7f;  // not unit: made unit inside
        }
        const LayerMask mask = i % 5 == 0 ? ~layerBit(kNpcLayer) : kAllLayers;
        physics().raycastDistances(o, dirs.data(), 20, reach, fan.data(), mask, QueryTriggers::Ignore);
        for (int k = 0; k < 20; ++k) {
            RaycastHit h;
            const bool hit = physics().raycast(o, dirs[k], &h, reach, mask, QueryTriggers::Ignore);
            hits += hit;
            EXPECT_EQ(fan[k], hit ? h.distance : kInfinity) << "fan " << i << " ray " << k;
        }
    }
    EXPECT_GT(hits, 500);
}

// Rays cast together give each ray's own answer, the same shape, distance, point and normal: fans
// from one point (also from inside a body), parallel rays from several (a car's wheels), rays
// without end, and rays a single cast refuses (no direction, no length).
TEST_F(FastQueryAgreement, RaysCastTogetherGiveTheAnswersOfSingleRays) {
    constexpr int kRays = 9;
    Vec3 origins[kRays], dirs[kRays];
    float lens[kRays];
    RaycastHit together[kRays];
    bool found[kRays];
    box("Fresh", {0, 2, 0}, {6, 4, 6});  // made after the last step: answered where it stands
    int hits = 0, movingHits = 0;
    for (int i = 0; i < 400; ++i) {
        // Every other batch is aimed at one of the bodies in flight, so that moving shapes are hit.
        const bool atBody = i % 4 < 2;
        const Vec3 target = world.find("Body" + std::to_string(i % 20))->position();
        // Some fans start inside the body, as a car's sensor fan starts inside the car.
        const Vec3 o = atBody ? target + direction() * (i % 8 == 0 ? 0.2f : 3.0f) : freeOrigin(0.0f);
        const Vec3 down = direction() * 0.2f + Vec3(0, -1, 0);
        for (int k = 0; k < kRays; ++k) {
            const bool fan = i % 2 == 0;
            const Vec3 jitter(uni(-1, 1), uni(-0.6f, 0.6f), uni(-1, 1));
            origins[k] = fan ? o : (atBody ? target + jitter + Vec3(0, 2, 0) : o + jitter * 2.0f);
            dirs[k] = fan ? (atBody ? target + jitter - o : direction() * 2.0f) : down;
            lens[k] = uni(0.5f, 30.0f);
        }
        if (i % 5 == 0) lens[1] = kInfinity;
        if (i % 7 == 0) dirs[2] = Vec3{};
        if (i % 11 == 0) lens[3] = 0.0f;
        const LayerMask mask = i % 3 == 0 ? ~layerBit(kNpcLayer) : kAllLayers;
        physics().raycastEach(origins, dirs, lens, kRays, together, found, mask, QueryTriggers::Ignore);
        for (int k = 0; k < kRays; ++k) {
            RaycastHit h;
            const bool hit = physics().raycast(origins[k], dirs[k], &h, lens[k], mask, QueryTriggers::Ignore);
            ASSERT_EQ(found[k], hit) << "batch " << i << " ray " << k;
            if (!hit) continue;
            ++hits;
            movingHits += h.rigidBody != nullptr;
            EXPECT_EQ(together[k].collider, h.collider) << "batch " << i << " ray " << k;
            EXPECT_EQ(together[k].rigidBody, h.rigidBody) << "batch " << i << " ray " << k;
            EXPECT_EQ(together[k].distance, h.distance) << "batch " << i << " ray " << k;
            EXPECT_EQ(together[k].point, h.point) << "batch " << i << " ray " << k;
            EXPECT_EQ(together[k].normal, h.normal) << "batch " << i << " ray " << k;
        }
    }
    EXPECT_GT(hits, 500);
    EXPECT_GT(movingHits, 300);
}

TEST_F(FastQueryAgreement, CapsuleSweepsAgreeWithBullet) {
    int hits = 0, grazes = 0;
    for (int i = 0; i < 1000; ++i) {
        const float r = uni(0.1f, 0.8f), half = uni(0.1f, 1.5f);
        const Vec3 axis = direction() * half;
        const Vec3 c = freeOrigin(r + half);
        const Vec3 a = c - axis, b = c + axis;
        const Vec3 d = direction();
        const float len = uni(1, 60);
        RaycastHit fast, bullet;
        physics().setQueryBackend(QueryBackend::Bullet);
        const bool hb = physics().capsuleCast(a, b, r, d, &bullet, len);
        physics().setQueryBackend(QueryBackend::Fast);
        const bool hf = physics().capsuleCast(a, b, r, d, &fast, len);
        if (hf) {
            // The capsule touches the collider at the reported point and is free just before.
            const Vec3 ma = a + d * fast.distance, mb = b + d * fast.distance;
            const float s =
                std::clamp(Vec3::dot(fast.point - ma, mb - ma) / (mb - ma).sqrLength(), 0.0f, 1.0f);
            EXPECT_NEAR(Vec3::distance(fast.point, ma + (mb - ma) * s), r, 2e-3f) << "sweep " << i;
            EXPECT_LT(Vec3::distance(fast.collider->closestPoint(fast.point), fast.point), 1e-3f)
                << "sweep " << i;
            const Vec3 back = d * -std::min(fast.distance, 2e-3f);
            for (int k = 0; k <= 8; ++k)
                EXPECT_FALSE(physics().checkSphere(ma + (mb - ma) * (k / 8.0f) + back, r - 1e-3f, kAllLayers))
                    << "sweep " << i;
        }
        if (hf != hb || (hf && fast.collider != bullet.collider)) {
            // A graze: a slightly thinner or fatter capsule changes the answer.
            RaycastHit g;
            const bool thin = physics().capsuleCast(a, b, std::max(r - 0.05f, 0.01f), d, &g, len);
            const bool graze = hf ? !thin || g.collider != fast.collider
                                  : physics().capsuleCast(a, b, r + 0.05f, d, &g, len);
            EXPECT_TRUE(graze || std::max(fast.distance, bullet.distance) > len - 0.1f) << "sweep " << i;
            ++grazes;
            continue;
        }
        if (!hf) continue;
        ++hits;
        // Bullet's collision margin can stop its sweep short of the true contact by up to its width
        // (at grazing angles its answer also wanders past it; ours is checked above).
        EXPECT_LE(fast.distance, bullet.distance + 0.045f) << "sweep " << i;
    }
    std::printf("capsule sweeps: %d hits, %d grazes\n", hits, grazes);
    EXPECT_GT(hits, 200);
    EXPECT_LT(grazes, hits / 20);
}

TEST_F(FastQueryAgreement, AllHitsAndOverlapsAgreeWithBullet) {
    auto sorted = [](std::vector<Collider*> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    for (int i = 0; i < 300; ++i) {
        Vec3 c = point();
        float r = uni(0.2f, 4.0f);
        physics().setQueryBackend(QueryBackend::Fast);
        auto a = sorted(physics().overlapSphere(c, r));
        physics().setQueryBackend(QueryBackend::Bullet);
        auto b = sorted(physics().overlapSphere(c, r));
        EXPECT_EQ(a, b) << "overlap " << i;
    }
    int differing = 0;
    for (int i = 0; i < 300; ++i) {
        Vec3 o = freeOrigin(0.0f);
        Vec3 d = direction();
        physics().setQueryBackend(QueryBackend::Fast);
        auto a = physics().raycastAll(o, d, 60.0f);
        physics().setQueryBackend(QueryBackend::BulletGjk);
        auto b = physics().raycastAll(o, d, 60.0f);
        for (size_t k = 1; k < a.size(); ++k) EXPECT_LE(a[k - 1].distance, a[k].distance);
        bool same = a.size() == b.size();
        for (size_t k = 0; same && k < a.size(); ++k)
            same = a[k].collider == b[k].collider && std::fabs(a[k].distance - b[k].distance) < 0.05f;
        differing += !same;  // edge grazes, as above
    }
    EXPECT_LE(differing, 9);
}

}  // namespace eng::test
