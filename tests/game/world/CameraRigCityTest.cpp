// The camera rig in the real city: driving round the blocks of the road loop and walking along a
// building with the camera turned toward the wall, the camera is never inside a collider and its
// target stays on screen with no wall in between.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/MathUtil.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "game/common/GameLayers.h"
#include "game/player/CameraRigMobileInput.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/player/RigCamera.h"
#include "game/player/TouchInputManager.h"
#include "game/world/GameScenes.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

using eng::SceneObject;
using eng::Vec3;

// Loads the gameplay scene headless and moves the player through it twice, first in a car carried
// along the waypoint loop by hand, then on foot along a wall found by searching the box colliders.
// Every few frames the current camera pose is tested and problems are collected as text rather
// than failing at once, so one checker spans both phases and is judged at the end. The walk
// depends on the drive having ended, because the player must be out of the car before it is placed
// by the wall.
struct CameraCheck {
    int samples = 0;
    std::vector<std::string> faults;

    // The sample is counted before anything can go wrong, so a missing rig or target is reported
    // as a fault instead of looking like no sample was taken.
    void sample(eng::World& w, const char* phase, int frame) {
        ++samples;
        eng::Camera* cam = eng::Camera::main();
        auto* brain = cam ? cam->object().getComponent<CameraRigBrain>() : nullptr;
        RigCamera* rig = brain ? brain->activeRigCamera() : nullptr;
        SceneObject* target = rig ? rig->followTarget.get() : nullptr;
        if (!target) {
            faults.push_back(std::string(phase) + ": no rig camera with a target");
            return;
        }
        const Vec3 c = cam->object().position();
        const std::string at = std::string(phase) + " frame " + std::to_string(frame) + ": ";
        eng::PhysicsWorld& physics = w.system<eng::PhysicsWorld>();
        // A 5 cm sphere stands for the camera point. Player and Npc layers are exempt, and
        // triggers are ignored.
        for (eng::Collider* col :
             physics.overlapSphere(c, 0.05f, eng::kAllLayers, eng::QueryTriggers::Ignore))
            if (col->object().layer != GameLayers::Player && col->object().layer != GameLayers::Npc)
                faults.push_back(at + "camera inside " + col->object().name);
        const Vec3 look = target->position() + Vec3{0, rig->lookAtHeight, 0};
        const Vec3 v = cam->worldToViewportPoint(look);
        // Viewport coordinates run from 0 to 1 across the screen; z at or below 0 means the point
        // is not in front of the camera, so x and y alone would not be enough.
        if (v.z <= 0.0f || v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f)
            faults.push_back(at + "target off screen");
        const Vec3 d = look - c;
        // The ray ends at the look point, so walls behind the target do not count, and the rig's
        // own blocksView decides which colliders do.
        for (const eng::RaycastHit& h :
             physics.raycastAll(c, d.normalized(), d.length(), eng::kAllLayers, eng::QueryTriggers::Ignore))
            if (h.collider && rig->blocksView(*h.collider))
                faults.push_back(at + h.collider->object().name + " between camera and target");
    }
    // Requiring a sample stops an empty run from passing. Calling front() is fine here because the
    // message is only evaluated when the list is not empty.
    void expectClean() {
        EXPECT_GT(samples, 0);
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
    }
};

// The first parented waypoint leads to its parent, whose children in order form the loop. No match
// gives an empty list, which the caller's size check rejects.
std::vector<SceneObject*> roadLoop(eng::World& w) {
    for (SceneObject* o : w.activeScene().objects())
        if (o->name.find("CarWayPoint") != std::string::npos && o->parent()) return o->parent()->children();
    return {};
}

// Yaw (degrees) whose forward is the flat direction d.
float heading(const Vec3& d) { return std::atan2(d.x, d.z) * eng::kRad2Deg; }

TEST(CameraRigInTheCity, StaysOutOfCollidersDrivingAndWalkingAlongAWall) {
    testutil::HeadlessWorld g(7);
    g.chooseCar();
    registerGameScenes();
    ASSERT_TRUE(g->loadScene("Gameplay"));
    g.frames(10);
    SceneObject* player = g->findWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* entry = player->getComponent<EnterCar>();
    SceneObject* car = nullptr;
    // Polls for up to 12 s, since the owned car need not exist yet after the first frames.
    g.until(12.0f, [&] {
        for (SceneObject* o : g->findAllWithTag("Car"))
            if (o->getComponent<PlayerOwnedCar>()) car = o;
        return car != nullptr;
    });
    ASSERT_NE(car, nullptr);
    CameraCheck check;

    // --- in the car, driven along the road loop (moved by hand, so the path is the loop's) ---
    player->setPosition(car->find("EnterPosition")->position());
    g.frames(1);
    g.input().tapKey(eng::Key::F);
    g.frames(3);
    ASSERT_TRUE(entry->driving);
    std::vector<SceneObject*> loop = roadLoop(g.world());
    ASSERT_GT(loop.size(), 20u);
    size_t next = 0;
    for (size_t i = 0; i < loop.size(); ++i)
        if (Vec3::distance(loop[i]->position(), car->position()) <
            Vec3::distance(loop[next]->position(), car->position()))
            next = i;
    // Kinematic, so the physics step does not push the car off the poses set below.
    car->getComponent<eng::RigidBody>()->setKinematic(true);
    Vec3 pos = loop[next]->position();
    const float speed = 12.0f, dt = g.frameTime();
    float driven = 0.0f;
    for (int f = 0; driven < 420.0f; ++f) {
        float step = speed * dt;
        Vec3 dir{};
        // One step can pass several waypoints: with 0.24 m to go and a waypoint 0.1 m ahead, the
        // car reaches it and spends the other 0.14 m towards the next.
        while (step > 0.0f) {
            Vec3 to = loop[next]->position() - pos;
            to.y = 0;
            float left = to.length();
            if (left <= step) {
                pos += to;
                step -= left;
                next = (next + 1) % loop.size();
                continue;
            }
            dir = to / left;
            pos += dir * step;
            step = 0.0f;
        }
        driven += speed * dt;
        // dir is a unit vector, or zero when the step ended exactly on a waypoint; then the car
        // keeps its last pose for a frame.
        if (dir.sqrLength() > 0.5f)
            car->setPositionAndRotation(pos + Vec3{0, 0.6f, 0}, eng::Quat::lookRotation(dir));
        g.frames(1);
        // The first 61 frames go unchecked, giving the camera time to catch up with the car.
        if (f > 60 && f % 4 == 0) check.sample(g.world(), "driving", f);
    }

    // --- on foot beside a long building wall, the camera turned so it would stand in the wall ---
    entry->ForceExitCarInstant();
    bool placed = false;
    Vec3 wallNormal{}, along{};
    for (eng::BoxCollider* b : g->findObjectsOfType<eng::BoxCollider>()) {
        if (b->attachedRigidBody() || b->isTrigger()) continue;
        Vec3 lo, hi;
        b->bounds(lo, hi);
        if (hi.y - lo.y < 8.0f || hi.x - lo.x < 14.0f || hi.z - lo.z < 14.0f || hi.x - lo.x > 200.0f)
            continue;
        const Vec3 mid = (lo + hi) * 0.5f;
        const Vec3 normals[4] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 1}};
        for (const Vec3& n : normals) {
            Vec3 face = mid + Vec3{n.x * (hi.x - lo.x) * 0.5f, 0, n.z * (hi.z - lo.z) * 0.5f};
            // For n = {0,0,1} this is {1,0,0}, the right-hand side of a camera looking along n, so
            // pushing right later walks along side.
            Vec3 side{n.z, 0, -n.x};
            // Starts 1 m out from the face and 5 m before its middle, so the 10 m probed below are
            // centred on it.
            Vec3 start = face + n * 1.0f - side * 5.0f;
            start.y = 0.05f;
            bool clear = true;
            // Eleven half-metre spheres, one per metre, must touch nothing but the player for the
            // path to count as free.
            for (float s = 0.0f; s <= 10.0f && clear; s += 1.0f)
                for (eng::Collider* c : g->system<eng::PhysicsWorld>().overlapSphere(
                         start + side * s + Vec3{0, 1.0f, 0}, 0.5f, eng::kAllLayers,
                         eng::QueryTriggers::Ignore))
                    if (c->object().layer != GameLayers::Player) clear = false;
            if (!clear) continue;
            player->setPositionAndRotation(start, eng::Quat::lookRotation(side));
            wallNormal = n;
            along = side;
            placed = true;
            break;
        }
        if (placed) break;
    }
    ASSERT_TRUE(placed) << "no free pavement along a building";
    g.frames(2);
    auto* orbit = g->find("CameraRig")->find("VCamFoot")->getComponent<CameraRigMobileInput>();
    ASSERT_NE(orbit, nullptr);
    ASSERT_NE(TouchInputManager::Instance.get(), nullptr);
    // Camera forward along the wall's normal puts its wanted place 5 m inside the building.
    float turn = eng::deltaAngle(orbit->targetYaw(), heading(wallNormal));
    // Inverts the look scaling of 0.3 degrees times sensitivity per pointer unit: at sensitivity
    // 1, a 90 degree turn needs 300 units.
    g.input().movePointer({turn / (0.3f * TouchInputManager::Instance->mouseSensitivity), 0});
    g.frames(60);
    // Without this check a camera that never turned to the wall would make the walking samples
    // prove nothing.
    ASSERT_NEAR(eng::deltaAngle(orbit->yaw(), heading(wallNormal)), 0.0f, 2.0f);
    const Vec3 start = player->position();
    g.input().setAxis("Horizontal", 1.0f);  // the camera's right: along the wall
    for (int f = 0; f < 150; ++f) {
        g.frames(1);
        if (f % 3 == 0) check.sample(g.world(), "walking", f);
    }
    g.input().clearAxis("Horizontal");
    // Guards against a blocked or ignored walk, where the samples would all come from one spot.
    EXPECT_GT(Vec3::distance(player->position(), start), 5.0f) << "the walk along the wall did not happen";
    (void)along;
    check.expectClean();
}

}  // namespace
}  // namespace taxi
