// Drawing the police drivers' routes, sight and recovery over the 3D view.
#include "game/police/PoliceDebugOverlay.h"

#include <cstdlib>
#include <limits>

#include "engine/core/Format.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/common/OverlayDrawing.h"
#include "game/police/PoliceCarAI.h"
#include "game/police/WantedSystem.h"
#include "game/road/WaypointNetwork.h"

namespace taxi {

using eng::Color;
using eng::Vec3;

namespace {

const Color kRoute{1.0f, 0.55f, 0.1f, 0.95f};
const Color kSeen{0.2f, 0.95f, 0.3f, 0.9f};
const Color kBlocked{1.0f, 0.2f, 0.15f, 0.95f};
const Color kTarget{0.2f, 0.9f, 1.0f, 1.0f};
const Color kCandidate{1.0f, 0.3f, 0.95f, 0.9f};
// The route, the crosses and the steering target are drawn this far above their stored points. The
// sight line is drawn from its recorded ends without it.
const Vec3 kLift{0, 0.4f, 0};

void cross(eng::DrawList2D& list, const eng::Camera& cam, const Vec3& p, float size, float width,
           const Color& c) {
    overlay::worldLine(list, cam, p - Vec3{size, 0, 0}, p + Vec3{size, 0, 0}, width, c);
    overlay::worldLine(list, cam, p - Vec3{0, 0, size}, p + Vec3{0, 0, size}, width, c);
}

}  // namespace

void PoliceDebugOverlay::onFirstFrame() {
    // Only the variable's presence counts, so even an empty value switches the overlay on.
    if (std::getenv("TAXI_POLICE_DEBUG")) visible = true;
    // Runs even when the overlay starts hidden, so that the text object, the recording flag and
    // the draw hook all agree with a flag set before the first frame.
    setVisible(visible);
}

// The one place that keeps the four parts of the overlay's state together: the flag, the recording
// in the police drivers, the text object and the draw hook. The recording flag is static, so it
// switches for all police cars at once.
void PoliceDebugOverlay::setVisible(bool on) {
    visible = on;
    PoliceCarAI::recordDebug = on;
    if (eng::Text* t = statusText.get()) t->object().setActive(on);
    hook_.show(world(), on, [this](eng::DrawList2D& list) { draw(list); });
}

void PoliceDebugOverlay::onDestroy() {
    // The hook's callback captures this object, so it has to go before the overlay does. The
    // static recording flag would otherwise stay on after it.
    hook_.remove(world());
    PoliceCarAI::recordDebug = false;
}

std::string PoliceDebugOverlay::describe(const PoliceCarAI& car) {
    eng::RigidBody* rb = car.rb.get();
    // Metres per second to km/h: 10 m/s shows as 36. A car without a body shows 0.
    const float v = rb ? rb->velocity().length() * 3.6f : 0.0f;
    return eng::format("{0}: {1}\n", car.object().name, car.debugState) +
           eng::format("speed {0:F1} km/h  limit {1:F0}  boost {2:F2}  congestion {3}\n", v,
                       car.currentSpeedLimit, car.chaseCatchUpBoost, car.obstacleCongestion) +
           eng::format("sees {0}  arrest {1:F1} s  stuck {2:F1} s  recoveries {3}  resets {4}",
                       car.CanSeePlayer() ? "yes" : "no", car.GetArrestTimer(), car.stuckTimer,
                       car.recoveryCount(), car.hardResetCount());
}

void PoliceDebugOverlay::onFrame() {
    if (auto* in = world().findSystem<eng::Input>())
        if (in->keyDown(toggleKey)) setVisible(!visible);
    if (!visible) return;
    // The flag is public and can be set without setVisible; this brings the hook, the text and the
    // recording into line with it.
    if (!hook_.shown()) setVisible(true);
    // The wanted system writes its own lines; the nearest car's state goes under them.
    eng::Text* t = statusText.get();
    WantedSystem* ws = WantedSystem::Instance.get();
    if (!t || !ws) return;
    const PoliceCarAI* best = nullptr;
    float bestD = std::numeric_limits<float>::infinity();
    // Without a player the distances are measured from the world origin.
    const Vec3 from = ws->player.get() ? ws->player->position() : Vec3{};
    for (const auto& ref : ws->_activePoliceCars)
        if (const PoliceCarAI* ai = ref.get()) {
            // Squared distances order the cars the same way as real ones and save the root. On a
            // tie the earlier car in the list stays.
            const float d = (ai->object().position() - from).sqrLength();
            if (d < bestD) {
                bestD = d;
                best = ai;
            }
        }
    if (best) {
        std::string text = t->text;
        // The blank line separates the two blocks. Everything from the first one on is last
        // frame's car state, so cutting there keeps the text from growing each frame. The wanted
        // system's own lines therefore must not contain a blank line. With no active car the text
        // is left as it is.
        const size_t cut = text.find("\n\n");
        if (cut != std::string::npos) text.resize(cut);
        t->setText(text + "\n\n" + describe(*best));
    }
}

void PoliceDebugOverlay::draw(eng::DrawList2D& list) const {
    eng::Camera* cam = eng::Camera::main();
    WantedSystem* ws = WantedSystem::Instance.get();
    if (!cam || !ws) return;
    for (const auto& ref : ws->_activePoliceCars) {
        const PoliceCarAI* ai = ref.get();
        const WaypointNetwork* net = ai ? ai->nodes() : nullptr;
        // Routes, goals and candidates are node indices that mean nothing without the network, so
        // such a car is skipped altogether.
        if (!net) continue;
        Vec3 prev = ai->object().position() + kLift;
        // Starts at the cursor, so nodes already passed are not drawn; the first line runs from
        // the car itself to the node it is heading for. A cursor at the end of the route draws
        // nothing.
        for (size_t i = static_cast<size_t>(ai->chaseRouteCursor); i < ai->chaseRoute.size(); ++i) {
            const Vec3 q = net->GetNodePos(ai->chaseRoute[i]) + kLift;
            overlay::worldLine(list, *cam, prev, q, lineWidth, kRoute);
            prev = q;
        }
        // A negative index means that the car has no goal node.
        if (ai->playerGoalNode >= 0)
            cross(list, *cam, net->GetNodePos(ai->playerGoalNode) + kLift, 1.2f, 3 * lineWidth, kRoute);
        const PoliceDebugInfo& d = ai->debugInfo();
        if (d.sightTested)
            overlay::worldLine(list, *cam, d.eye, d.mark, lineWidth, d.sightClear ? kSeen : kBlocked);
        cross(list, *cam, d.steerTarget + kLift, 0.6f, 3 * lineWidth, kTarget);
        for (int j : ai->recoveryDebugCandidates)
            cross(list, *cam, net->GetNodePos(j) + kLift, 0.8f, 2 * lineWidth, kCandidate);
    }
}

}  // namespace taxi
