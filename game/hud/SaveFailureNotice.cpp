// The save failure line.
#include "game/hud/SaveFailureNotice.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/progress/SaveManager.h"

namespace taxi {

void SaveFailureNotice::onEnable() {
    // The manager is remembered so that onDisable unsubscribes from the same one, even if Instance
    // has changed since.
    store_ = SaveManager::Instance.get();
    if (SaveManager* s = store_.get()) {
        eng::Ref<SaveFailureNotice> self(this);
        subscription_ = s->OnSaveFailed.add([self] {
            if (SaveFailureNotice* n = self.get()) n->Show();
        });
    }
}

void SaveFailureNotice::onDisable() {
    if (SaveManager* s = store_.get()) s->OnSaveFailed.remove(subscription_);
    store_.reset();
}

void SaveFailureNotice::Show() {
    // Another failure while the line is up restarts the full time rather than adding to it.
    left_ = showSeconds;
    if (eng::SceneObject* p = panel.get()) p->setActive(true);
}

void SaveFailureNotice::onFrame() {
    // Once the time has run out the panel is no longer touched each frame.
    if (left_ <= 0.0f) return;
    left_ -= time().unscaledDeltaTime;
    if (left_ <= 0.0f)
        if (eng::SceneObject* p = panel.get()) p->setActive(false);
}

}  // namespace taxi
