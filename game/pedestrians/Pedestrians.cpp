// Reactive pedestrian: wandering, road check, boosts, damage, car contact and death.
#include "game/pedestrians/Pedestrians.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/pedestrians/NpcVoiceLink.h"
#include "game/player/PlayerMovement.h"

namespace taxi {

using eng::Vec3;

namespace {
// A routine sends the agent from one random waypoint to the next, while the frame update feeds the
// animator and at intervals leads the pedestrian off the road. Shots and injuries speed it up for
// a while. Lost health and a fast car both end in TriggerRagdoll, which hands the body from the
// agent to physics and schedules its removal. The dead flag ties this together: the routines, the
// frame update and the event handlers check it before they act.
constexpr float kCarKillSpeed = 4.0f;  // m/s; a car at this speed or slower only nudges
constexpr float kRemoveAfter = 10.0f;  // s a body lies before it is removed
constexpr float kBloodLife = 0.5f;     // s
constexpr float kKerbStepIn = 1.0f;    // m past the pavement's edge when leaving the road
}  // namespace

void Pedestrians::SetLayerRecursively(eng::SceneObject* obj, std::string_view layerName) {
    PedWaypoints::setLayerRecursively(obj, layerName, true);
}

void Pedestrians::onFirstFrame() {
    SetLayerRecursively(&object(), "npc");
    agent = object().getComponent<eng::NavAgent>();
    if (auto* a = agent.get()) {
        // The agent may arrive switched off, as a driver's does. Its speed is stored before any
        // boost can change it.
        a->setEnabled(true);
        defaultSpeed = a->speed;
    }
    // A list handed over by the spawner is kept; otherwise the named waypoints are preferred to
    // others with the tag.
    if (waypoints.empty()) {
        waypoints = PedWaypoints::tagged(world());
        if (waypoints.empty()) waypoints = PedWaypoints::anyTagged(world());
    }
    if (!player) player = world().findObjectOfType<PlayerMovement>();
    rb = object().getComponent<eng::RigidBody>();
    carHit = object().getComponent<eng::Collider>();
    startRoutine(RandomMovement());
}

bool Pedestrians::agentReady() const {
    const eng::NavAgent* a = agent.get();
    return a && a->enabled() && a->isOnNavMesh();
}

void Pedestrians::onFrame() {
    if (dead) return;
    // Without a working agent the animator gets 0, so the figure stands rather than walking on the
    // spot.
    if (auto* an = animator.get()) an->setFloat("speed", agentReady() ? agent->velocity().length() : 0.0f);
    // Cars only matter while the player drives; on foot nobody is run over.
    if (auto* c = carHit.get()) {
        const PlayerMovement* p = player.get();
        // A disabled PlayerMovement stands for driving; with no player at all the collider stays
        // on.
        c->setEnabled(!p || !p->enabled());
    }
    navCheckTimer += time().deltaTime;
    if (navCheckTimer >= NAV_CHECK_INTERVAL) {
        navCheckTimer = 0.0f;
        CheckIfOnRoad();
    }
}

void Pedestrians::CheckIfOnRoad() {
    if (!agentReady()) return;
    const eng::NavMesh& nav = world().system<eng::NavMesh>();
    eng::NavHit hit;
    if (!nav.samplePosition(object().position(), hit, 1.0f, eng::kAllNavAreas)) return;
    // An exact match: the sampled spot, at most 1 m away, must be road and nothing else.
    if (hit.mask == eng::NavAreas::bit(eng::NavMesh::areaFromName("Road")))
        MoveToNearestWalkableArea(eng::NavMesh::areaFromName("Walkable"));
}

void Pedestrians::MoveToNearestWalkableArea(int walkableArea) {
    eng::NavAgent* a = agent.get();
    const eng::NavAreaMask mask = eng::NavAreas::bit(walkableArea);
    if (!a || !mask) return;
    const eng::NavMesh& nav = world().system<eng::NavMesh>();
    const Vec3 p = object().position();
    eng::NavHit hit;
    if (!nav.samplePosition(p, hit, 10.0f, mask)) return;
    // The nearest walkable point lies on the kerb line, and the agent stops short of its goal: aim
    // a step further in, or the pedestrian ends where it began, on the road.
    Vec3 in = hit.position - p;
    in.y = 0.0f;
    Vec3 goal = hit.position;
    eng::NavHit inside;
    // With the pedestrian at x = 0 and the kerb at x = 2, this samples round x = 3, so an agent
    // that stops 0.3 m short still ends on the pavement at about 2.7. If nothing walkable lies
    // within 0.3 m of that point, the kerb itself is the goal. A zero offset has no direction to
    // normalise, hence the length test.
    if (in.sqrLength() > 1e-6f &&
        nav.samplePosition(hit.position + in.normalized() * kKerbStepIn, inside, 0.3f, mask))
        goal = inside.position;
    // Replaces the waypoint RandomMovement had set; that routine watches only the agent, so it
    // waits for this goal and then idles as usual.
    a->setDestination(goal);
}

eng::Routine Pedestrians::RandomMovement() {
    while (true) {
        if (dead) co_return;
        // Keeps trying every half second, so wandering resumes once the agent is back on the mesh.
        if (!agentReady()) {
            co_await eng::WaitSeconds{0.5f};
            continue;
        }
        if (!waypoints.empty()) {
            const auto& w =
                waypoints[static_cast<size_t>(random().range(0, static_cast<int>(waypoints.size())))];
            if (eng::SceneObject* o = w.get()) agent->setDestination(o->position());
        }
        // Gives the agent a moment to take up the new goal before its remaining distance is read.
        co_await eng::WaitSeconds{0.1f};
        // Death and the agent's state are checked again each frame, before the agent is asked
        // about its path.
        while (!dead && agentReady() &&
               (agent->pathPending() || agent->remainingDistance() > agent->stoppingDistance))
            co_await eng::NextFrame{};
        // Read on arrival: a boost sets it to 0, so a frightened pedestrian goes on without a
        // rest.
        co_await eng::WaitSeconds{idleDuration};
    }
}

void Pedestrians::BoostSpeed() {
    // Ends a boost still running, or its end would cut the new one short; a second shot thus
    // starts the full time again.
    stopRoutine(boost_);
    boost_ = startRoutine(BoostRoutine());
}

eng::Routine Pedestrians::BoostRoutine() {
    eng::NavAgent* a = agent.get();
    if (dead || !a || !a->enabled()) co_return;
    idleDuration = 0.0f;
    a->speed = boostedSpeed;
    co_await eng::WaitSeconds{boostedDuration};
    // Fetched again because the agent may have gone during the wait.
    a = agent.get();
    if (!dead && a && a->enabled()) {
        a->speed = defaultSpeed;
        // A fixed 3 s, whatever the pause was before the boost.
        idleDuration = 3.0f;
    }
}

void Pedestrians::playReaction() {
    if (auto* v = object().getComponent<NpcVoiceLink>()) v->PlayReaction();
}

void Pedestrians::TakeDamage(int damage) {
    if (dead) return;
    BoostSpeed();
    health -= damage;
    playReaction();
    // Health may drop below zero: 3 left and a damage of 10 give -7, which is as dead as 0. The
    // boost begun above is stopped in TriggerRagdoll.
    if (health <= 0) {
        dead = true;
        TriggerRagdoll();
    }
}

void Pedestrians::OnHeardShooting(const Vec3& soundOrigin) {
    if (dead) return;
    // A shot exactly at hearingRange is still heard.
    if (Vec3::distance(object().position(), soundOrigin) > hearingRange) return;
    BoostSpeed();
    playReaction();
}

void Pedestrians::onTriggerEnter(eng::Collider& other) {
    if (dead || !other.object().compareTag("Car")) return;
    const eng::RigidBody* car = other.object().getComponent<eng::RigidBody>();
    if (!car) return;
    const Vec3 v = car->velocity();
    // At exactly 4 m/s nothing happens, and a speed that is not a number is turned away too.
    if (!(v.length() > kCarKillSpeed)) return;
    if (eng::SceneObject* fx = bloodSplash.get()) {
        eng::SceneObject* b = world().instantiate(*fx, object().position(), object().rotation());
        world().destroy(b, kBloodLife);
    }
    TriggerRagdoll();
    // Thrown along with the car, a little upward.
    if (eng::RigidBody* body = rb.get()) body->setVelocity(v * 0.6f + Vec3{0, 1.5f, 0});
}

void Pedestrians::TriggerRagdoll() {
    // Set here as well because a car hit skips TakeDamage and leaves health as it was.
    dead = true;
    // Otherwise the boost would go on waiting for a pedestrian that is already dead.
    stopRoutine(boost_);
    SetLayerRecursively(&object(), "dead");
    if (auto* c = object().getComponent<eng::Collider>()) c->setEnabled(false);
    if (auto* body = rb.get()) {
        body->setKinematic(false);
        body->setFreezeRotation(false);
        body->wakeUp();
        // A standing figure balances on its feet: tip it over so it falls.
        const float yaw = random().range(0.0f, 360.0f);
        // The turn is about a level axis in a random direction, so bodies do not all fall the same
        // way.
        body->setAngularVelocity(eng::Quat::angleAxis(yaw, Vec3::up()) * Vec3{2.5f, 0, 0});
    }
    // A running animator would go on posing the limbs that physics is now to move.
    if (auto* an = animator.get()) an->setEnabled(false);
    if (auto* a = agent.get(); a && a->enabled()) {
        // The path is cleared only while the agent is on the mesh, and before it is switched off;
        // from then on agentReady is false.
        if (a->isOnNavMesh()) a->resetPath();
        a->setEnabled(false);
    }
    // Frees the limbs' own bodies as well, if the figure has them.
    if (eng::SceneObject* r = ragdoll.get())
        for (eng::RigidBody* b : r->getComponentsInChildren<eng::RigidBody>(true)) b->setKinematic(false);
    world().destroy(&object(), kRemoveAfter);
}

}  // namespace taxi
