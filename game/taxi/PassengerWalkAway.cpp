// Walking away on the navigation mesh.
#include "game/taxi/PassengerWalkAway.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/taxi/FigureVisibility.h"

namespace taxi {

using eng::Vec3;

// Sends a passenger's figure wandering over the navigation mesh and then removes it. onCreate
// switches the agent off and fills in a missing animator; Activate starts one routine that does
// the rest, from showing the figure to destroying it. The figure is removed at the end whether or
// not it could walk.
void PassengerWalkAway::onCreate() {
    _agent = object().getComponent<eng::NavAgent>();
    if (auto* a = _agent.get()) a->setEnabled(false);
    if (!animator) animator = object().getComponentInChildren<eng::Animator>(true);
}

void PassengerWalkAway::Activate() {
    if (_activated) return;
    // Set before the routine starts, so a repeated call cannot start a second routine over the
    // same agent.
    _activated = true;
    startRoutine(WalkAwayRoutine());
}

void PassengerWalkAway::ShowVisuals(bool show) { setRenderersAndCanvasesEnabled(object(), show); }

void PassengerWalkAway::setSpeed(float v) {
    if (auto* a = animator.get()) a->setFloat(speedParameter, v);
}

Vec3 PassengerWalkAway::GetRandomDestination() {
    const Vec3 here = object().position();
    eng::NavMesh& nav = world().system<eng::NavMesh>();
    for (int attempt = 0; attempt < 12; ++attempt) {
        const eng::Vec2 d = random().insideUnitCircle() * walkRadius;
        eng::NavHit hit;
        if (nav.samplePosition(here + Vec3{d.x, 0, d.y}, hit, walkRadius)) return hit.position;
    }
    // Twelve failed samples leave the figure's own position as the destination, so it stays where
    // it is.
    return here;
}

eng::Routine PassengerWalkAway::WalkAwayRoutine() {
    ShowVisuals(true);
    co_await eng::WaitSeconds{delayBeforeWalk};
    eng::NavAgent* agent = _agent.get();
    if (agent) {
        eng::NavHit hit;
        // With no mesh found within 5 m of the figure the agent stays off and the figure is
        // removed without walking.
        if (!world().system<eng::NavMesh>().samplePosition(object().position(), hit, 5.0f)) {
            world().destroy(&object(), 1.0f);
            co_return;
        }
        object().setPosition(hit.position);
        agent->setEnabled(true);
        agent->speed = walkSpeed;
    }
    const Vec3 target = GetRandomDestination();
    if (agent && agent->isOnNavMesh()) {
        agent->setDestination(target);
        setSpeed(walkSpeed);
    }
    float walked = 0.0f;
    while (walked < walkDuration) {
        walked += time().deltaTime;
        // Fetched again after each wait, since the agent may have been removed between frames.
        agent = _agent.get();
        if (agent && agent->enabled() && agent->isOnNavMesh()) {
            setSpeed(agent->velocity().length());
            if (!agent->pathPending() && agent->remainingDistance() < 1.0f) {
                const Vec3 next = GetRandomDestination();
                if (agent->isOnNavMesh()) agent->setDestination(next);
            }
        }
        co_await eng::NextFrame{};
    }
    setSpeed(0.0f);
    world().destroy(&object(), 0.5f);
}

}  // namespace taxi
