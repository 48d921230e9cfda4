// The passenger locator: request timer, on-screen marker or edge arrow, fade.
#include "game/taxi/PassengerLocator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/Rounding.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/taxi/PassengerMessageToast.h"
#include "game/taxi/PassengerSpawner.h"

namespace taxi {

using eng::Vec2;
using eng::Vec3;

// Shows the way to the waiting passenger for a limited time, or a toast when nobody waits. A
// request only sets a flag and a timer; the frame update then counts down, places the indicator
// and fades it, in that order. Placement may clear the flag when the passenger is gone, and the
// fade picks that up in the same frame. A repeated request restarts the full duration. Visibility
// rests on the fade group's alpha, since the indicator's root stays active throughout.
void PassengerLocator::ActivateLocator() {
    PassengerSpawner* sp = PassengerSpawner::Instance.get();
    if (sp && sp->WaitingPassenger()) {
        _isShowing = true;
        _showTimer = showDuration;
        return;
    }
    if (PassengerMessageToast* toast = messageToast.get())
        toast->Show(sp && sp->CurrentPassenger() ? "مسافر سوار هست" : "مسافری نیست");
}

// Static, so a button can call it without holding a locator; in a world without one the press does
// nothing.
void PassengerLocator::OnLocateButtonPressed(eng::World& world) {
    if (auto* l = world.findObjectOfType<PassengerLocator>()) l->ActivateLocator();
}

void PassengerLocator::onFirstFrame() {
    if (!mainCamera) mainCamera = eng::Camera::main();
    if (eng::RectTransform* root = indicatorRoot.get()) {
        eng::FadeGroup* g = root->object().getComponent<eng::FadeGroup>();
        // Alpha is set to 0 before the root is activated below, so the indicator doesn't flash up
        // at the start.
        if (!g) g = root->object().addComponent<eng::FadeGroup>();
        g->alpha = 0.0f;
        g->setTouchable(false);
        _canvasGroup = g;
        root->object().setActive(true);
    }
}

void PassengerLocator::onFrame() {
    if (world().system<eng::Input>().keyDown(locateKey)) ActivateLocator();
    if (_isShowing) {
        _showTimer -= time().deltaTime;
        if (_showTimer <= 0.0f) _isShowing = false;
    }
    UpdateIndicator();
    UpdateAlpha();
}

// Moves at a constant rate, about a third of a second for a full fade at speed 3. The min and max
// stop it exactly at the goal, however long the frame.
void PassengerLocator::UpdateAlpha() {
    const float goal = _isShowing ? 1.0f : 0.0f;
    const float step = fadeSpeed * time().deltaTime;
    if (_currentAlpha < goal)
        _currentAlpha = std::min(goal, _currentAlpha + step);
    else
        _currentAlpha = std::max(goal, _currentAlpha - step);
    if (eng::FadeGroup* g = _canvasGroup.get()) g->alpha = _currentAlpha;
}

PassengerLocator::Placement PassengerLocator::place(Vec3 s, Vec2 screen, float pad) {
    Placement out;
    const float w = screen.x, h = screen.y;
    if (s.z >= 0.0f && s.x > pad && s.y > pad && s.x < w - pad && s.y < h - pad) {
        out.position = {s.x, s.y};
        out.onScreen = true;
        return out;
    }
    // Behind the camera the projection comes out mirrored through the screen centre, so it is
    // flipped back before the direction is taken.
    if (s.z < 0.0f) s = {w - s.x, h - s.y, s.z};
    const Vec2 centre{w * 0.5f, h * 0.5f};
    Vec2 d = Vec2{s.x, s.y} - centre;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A point exactly at the centre has no direction; the zero vector then leaves the indicator at
    // the centre instead of dividing by zero.
    d = len > 0.00001f ? d * (1.0f / len) : Vec2{0, 0};
    // The nearer padded edge decides the length. On a 1920 by 1080 screen with padding 60, a
    // target at (2500, 540) gives d = (1, 0) and k = min(900, 480000) = 900, so the arrow lands at
    // (1860, 540). The 0.001 floor avoids dividing by zero.
    const float k = std::min((w * 0.5f - pad) / std::max(std::fabs(d.x), 0.001f),
                             (h * 0.5f - pad) / std::max(std::fabs(d.y), 0.001f));
    out.position = centre + d * k;
    // The arrow art points up, hence the 90 degrees taken off: a target to the right gives -90.
    out.rotation = std::atan2(d.y, d.x) * eng::kRad2Deg - 90.0f;
    return out;
}

void PassengerLocator::UpdateIndicator() {
    eng::RectTransform* root = indicatorRoot.get();
    eng::Camera* cam = mainCamera.get();
    // While fading out, the indicator keeps its last position and text.
    if (!_isShowing || !root || !cam) return;
    PassengerSpawner* sp = PassengerSpawner::Instance.get();
    Passenger* target = sp ? sp->WaitingPassenger() : nullptr;
    if (!target) {
        if (eng::Image* a = arrowImage.get()) a->setEnabled(false);
        _isShowing = false;
        return;
    }
    if (eng::Image* a = arrowImage.get()) a->setEnabled(true);
    const Vec3 point = target->object().position() + Vec3{0, 2, 0};
    const float distance = Vec3::distance(cam->object().position(), point);
    const eng::Color goal = distance <= closeDistance ? closeColor : normalColor;
    if (eng::Text* t = distanceText.get()) {
        t->text = eng::format("{0}m", eng::roundHalfEven(distance));
        t->color = goal;
    }
    if (eng::Image* a = arrowImage.get()) {
        // Covers a share of the remaining colour difference each frame, 10% at 0.02 s. The clamp
        // prevents overshoot on long frames. The text above switches colour at once.
        const float f = std::clamp(time().deltaTime * 5.0f, 0.0f, 1.0f);
        eng::Color& c = a->color;
        c = {c.r + (goal.r - c.r) * f, c.g + (goal.g - c.g) * f, c.b + (goal.b - c.b) * f,
             c.a + (goal.a - c.a) * f};
    }
    const Placement p = place(cam->worldToScreenPoint(point), eng::Camera::screenSize(), edgePadding);
    SetIndicatorScreenPosition(p.position);
    if (p.onScreen) {
        // The marker shrinks as the camera gets closer: full size from 200 m, halfway (0.95) at
        // 110 m, smallest from 20 m inwards.
        const float t = std::clamp((200.0f - distance) / 180.0f, 0.0f, 1.0f);
        const float s = maxIndicatorSize + t * (minIndicatorSize - maxIndicatorSize);
        root->setLocalScale({s, s, 1});
        root->rotation = 0.0f;
    } else {
        root->rotation = p.rotation;
        root->setLocalScale({maxIndicatorSize, maxIndicatorSize, 1});
    }
}

void PassengerLocator::SetIndicatorScreenPosition(Vec2 screenPos) {
    eng::RectTransform* canvas = canvasRect.get();
    eng::RectTransform* root = indicatorRoot.get();
    if (!canvas || !root) return;
    if (eng::Canvas* c = canvas->canvas()) {
        root->anchoredPosition = c->screenToCanvas(screenPos);
        return;
    }
    root->anchoredPosition = canvas->screenToLocal(screenPos);
}

}  // namespace taxi
