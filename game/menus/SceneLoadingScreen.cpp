// The loading screen's routine: the background load, the bar and the minimum display time.
#include "game/menus/SceneLoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"

namespace taxi {

bool SceneLoadingScreen::Load(const std::string& sceneName) {
    if (routine_) return false;
    if (!eng::World::sceneRegistered(sceneName)) return false;
    // The screen outlives the scene it was shown from.
    eng::SceneObject* root = &object();
    while (root->parent()) root = root->parent();
    world().keepAcrossScenes(root);
    eng::SceneObject* p = panel ? panel.get() : &object();
    p->setActive(true);
    if (auto* g = p->getComponent<eng::FadeGroup>()) g->alpha = 1.0f;
    SetProgress(0.0f);
    routine_ = startRoutine(LoadRoutine(sceneName));
    return true;
}

void SceneLoadingScreen::WriteProgress(eng::Image* fillImage, eng::Text* label, float p) {
    if (fillImage) fillImage->fillAmount = p;
    if (label)
        // Shaped as one line: two shaped pieces side by side would read in the wrong order.
        label->text = Fa::faConvert("در حال بارگذاری " +
                                    std::to_string(static_cast<int>(std::nearbyint(100.0f * p))) + "%");
}

void SceneLoadingScreen::SetProgress(float p) {
    if (fixedText.empty()) {
        WriteProgress(fill.get(), text.get(), p);
        return;
    }
    if (fill) fill->fillAmount = p;
    if (text) text->text = Fa::faConvert(fixedText);
}

float SceneLoadingScreen::barFill(eng::World& world) {
    for (auto* s : world.persistentScene().findObjectsOfType<SceneLoadingScreen>())
        if (s->loading() && s->fill) return s->fill->fillAmount;
    return -1.0f;
}

eng::Routine SceneLoadingScreen::LoadRoutine(std::string sceneName) {
    std::shared_ptr<eng::SceneLoadOperation> op = world().loadSceneAsync(sceneName);
    if (op->failed) {
        (panel ? panel.get() : &object())->setActive(false);
        routine_ = {};
        co_return;
    }
    op->allowSceneActivation = false;
    float elapsed = 0.0f;
    while (!op->isDone) {
        // Real time: the clock may have been stopped by a pause.
        elapsed += world().clock().unscaledDeltaTime;
        SetProgress(std::clamp(op->progress / 0.9f, 0.0f, 1.0f));
        if (op->progress >= 0.9f && elapsed >= minLoadingTime) op->allowSceneActivation = true;
        co_await eng::NextFrame{};
    }
    SetProgress(1.0f);
    if (op->failed) {
        routine_ = {};
        world().destroy(&object());
        co_return;
    }
    // The new scene's first frame (its heaviest) happens under the screen; then it fades away.
    co_await eng::NextFrame{};
    eng::SceneObject* p = panel ? panel.get() : &object();
    auto* group = p->getComponent<eng::FadeGroup>();
    if (!group) group = p->addComponent<eng::FadeGroup>();
    group->setTouchable(false);
    for (float t = 0.0f; t < 0.3f; t += world().clock().unscaledDeltaTime) {
        group->alpha = 1.0f - t / 0.3f;
        co_await eng::NextFrame{};
    }
    routine_ = {};
    eng::SceneObject* root = &object();
    while (root->parent()) root = root->parent();
    world().destroy(root);
}

}  // namespace taxi
