// The dimmed pause layout's animations.
#include "game/menus/PauseMenuController.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/menus/PauseKeyboard.h"
#include "game/progress/GameManager.h"

namespace taxi {

namespace {
// One cubic Hermite segment from (t0, y0, slope m0) to (t1, y1, slope m1).
float hermite(float t, float t0, float y0, float m0, float t1, float y1, float m1) {
    // The four weights work on u, the position within the segment from 0 to 1; multiplying the
    // slopes by d converts them from per unit of t to per segment. t0 and t1 must differ, or this
    // divides by zero.
    const float d = t1 - t0;
    const float u = (t - t0) / d;
    const float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * y0 + (u3 - 2 * u2 + u) * d * m0 + (-2 * u3 + 3 * u2) * y1 +
           (u3 - u2) * d * m1;
}
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Uniform scaling that tolerates a missing box, so the routines need no check of their own.
void setScale(eng::RectTransform* rt, float s) {
    if (rt) rt->setLocalScale({s, s, s});
}
}  // namespace

// Two segments that meet at (0.6, 1.08), both with slope 0 there, so the overshoot has no kink. At
// p = 0.3 the first gives 0.165 from the starting slope plus 0.54 from the end point, 0.705 in
// all; at p = 0.8 the second gives 0.54 + 0.5 + 0.02 = 1.06, on the way back to 1. Input outside
// 0..1 is clamped.
float PauseMenuController::DefaultOpenCurve(float p) {
    p = clamp01(p);
    if (p <= 0.6f) return hermite(p, 0.0f, 0.0f, 2.2f, 0.6f, 1.08f, 0.0f);
    return hermite(p, 0.6f, 1.08f, 0.0f, 1.0f, 1.0f, -0.4f);
}

void PauseMenuController::onFirstFrame() {
    // If something opened the box before its first frame, hiding it now would undo that while the
    // clock stays frozen.
    if (isOpen_) return;
    if (pausePanelRoot) pausePanelRoot->setActive(false);
    setScale(menuBox.get(), 0.0f);
    if (backgroundGroup) backgroundGroup->alpha = 0.0f;
    if (menuBoxGroup) menuBoxGroup->alpha = 0.0f;
}

void PauseMenuController::Open() {
    if (isOpen_) return;
    isOpen_ = true;
    if (pauseButtonObject) pauseButtonObject->setActive(false);
    if (pausePanelRoot) pausePanelRoot->setActive(true);
    world().clock().timeScale = 0.0f;
    PauseKeyboard::take(world());
    // Stops a close still under way. Left running, it would reach its end, hide the reopened box
    // and restart the clock.
    if (animRoutine_) stopRoutine(animRoutine_);
    animRoutine_ = startRoutine(AnimateOpen());
}

void PauseMenuController::Close() {
    if (!isOpen_) return;
    // Cleared when closing starts, not when it ends, so the box can be reopened while it is still
    // shrinking. The clock and the keyboard are released later, at the end of AnimateClose().
    isOpen_ = false;
    if (animRoutine_) stopRoutine(animRoutine_);
    animRoutine_ = startRoutine(AnimateClose());
}

void PauseMenuController::onDestroy() {
    // Also when the box was still closing: the next scene must hear the keyboard.
    PauseKeyboard::giveBack(world());
}

void PauseMenuController::OnMenuButtonPressed() {
    // The clock and the key limit belong to the world, not to this box, so both are reset before
    // the menu scene is loaded.
    world().clock().timeScale = 1.0f;
    PauseKeyboard::giveBack(world());
    // Leaving the city is a save point.
    if (GameManager* gm = GameManager::Instance.get()) gm->SaveGame();
    world().loadScene(mainMenuSceneName);
}

// Advances once per frame until animDuration has passed, then sets the exact end pose, which also
// covers a duration of 0, when the loop body is skipped.
eng::Routine PauseMenuController::AnimateOpen() {
    float t = 0.0f;
    while (t < animDuration) {
        t += world().clock().unscaledDeltaTime;  // real time: the game clock is frozen
        const float p = clamp01(t / animDuration);
        setScale(menuBox.get(), openCurve(p));
        // The fades finish ahead of the scaling: the background is opaque at p = 1 / 1.4, about
        // 0.71, and the box at 1 / 1.6 = 0.625. The clamp holds both at 1 from there on.
        if (backgroundGroup) backgroundGroup->alpha = clamp01(1.4f * p);
        if (menuBoxGroup) menuBoxGroup->alpha = clamp01(1.6f * p);
        co_await eng::NextFrame{};
    }
    setScale(menuBox.get(), 1.0f);
    if (backgroundGroup) backgroundGroup->alpha = 1.0f;
    if (menuBoxGroup) menuBoxGroup->alpha = 1.0f;
}

eng::Routine PauseMenuController::AnimateClose() {
    // Shrinking starts from the scale the box has now, so closing during the opening does not make
    // it jump to full size. From a scale of 0.5, halfway through gives 0.5 * 0.5 = 0.25.
    const float start = menuBox ? menuBox->localScale().x : 1.0f;
    float t = 0.0f;
    while (t < animDuration) {
        t += world().clock().unscaledDeltaTime;
        const float p = clamp01(t / animDuration);
        setScale(menuBox.get(), start * (1.0f - p));
        if (backgroundGroup) backgroundGroup->alpha = closeCurve(p);
        if (menuBoxGroup) menuBoxGroup->alpha = closeCurve(p);
        co_await eng::NextFrame{};
    }
    setScale(menuBox.get(), 0.0f);
    if (backgroundGroup) backgroundGroup->alpha = 0.0f;
    if (menuBoxGroup) menuBoxGroup->alpha = 0.0f;
    // The root is hidden and play resumes only after the last step. If Open() stops this routine
    // earlier, none of these lines run and the game stays paused.
    if (pausePanelRoot) pausePanelRoot->setActive(false);
    if (pauseButtonObject) pauseButtonObject->setActive(true);
    world().clock().timeScale = 1.0f;
    PauseKeyboard::giveBack(world());
}

}  // namespace taxi
