// The stuck car's teleport button.
#include "game/player/CarStuckUI.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/player/CarController.h"
#include "game/player/EnterCar.h"
#include "game/signals/GameSignals.h"

namespace taxi {

// Shows a teleport button while the car being driven is stuck. Each frame compares the driven car
// with the watched one and moves the event subscription when they differ; in between, the car's
// own event shows and hides the button. A click asks the watched car to teleport, and the event
// from a successful move hides the button.
void CarStuckUI::onCreate() {
    if (!enterCar) enterCar = world().findObjectOfType<EnterCar>();
    bindButton();
}

void CarStuckUI::onFirstFrame() {
    // Links made after creation.
    if (!enterCar) enterCar = world().findObjectOfType<EnterCar>();
    bindButton();
}

void CarStuckUI::bindButton() {
    eng::Button* b = teleportButton.get();
    // Binding the same button again does nothing, so the repeated call from onFirstFrame adds no
    // second click handler.
    if (!b || b == boundButton_.get()) return;
    if (auto* old = boundButton_.get()) old->onClick.remove(clickId_);
    boundButton_ = b;
    b->object().setActive(false);
    eng::Ref<CarStuckUI> me(this);
    clickId_ = b->onClick.add([me] {
        if (auto* ui = me.get()) ui->OnTeleportClicked();
    });
}

bool CarStuckUI::buttonVisible() const {
    eng::Button* b = teleportButton.get();
    return b && b->object().activeSelf();
}

void CarStuckUI::showButton(bool on, bool animate) {
    eng::Button* b = teleportButton.get();
    if (!b) return;
    bool wasVisible = b->object().activeSelf();
    b->object().setActive(on);
    if (on && animate && !wasVisible) GameSignals::of(world()).popupRequest.invoke(&b->object());
}

void CarStuckUI::onFrame() {
    if (!enterCar) enterCar = world().findObjectOfType<EnterCar>();
    EnterCar* e = enterCar.get();
    CarController* car = (e && e->driving) ? e->currentcar.get() : nullptr;
    if (car == watched_.get()) return;
    // The old car goes first: stuckId_ holds one subscription, and watch overwrites it.
    unwatch();
    watch(car);
    // The event reports only changes, so a car that is already stuck needs this one direct look.
    showButton(car && car->IsStuck(), false);
}

void CarStuckUI::watch(CarController* car) {
    watched_ = car;
    if (!car) return;
    eng::Ref<CarStuckUI> me(this);
    stuckId_ = car->OnStuckChanged.add([me](bool stuck) {
        if (auto* ui = me.get()) ui->showButton(stuck, true);
    });
}

void CarStuckUI::unwatch() {
    if (auto* c = watched_.get()) c->OnStuckChanged.remove(stuckId_);
    watched_.reset();
    stuckId_ = 0;
}

void CarStuckUI::OnTeleportClicked() {
    if (auto* c = watched_.get()) c->TeleportToSafePosition();
}

void CarStuckUI::onDestroy() {
    unwatch();
    if (auto* b = boundButton_.get()) b->onClick.remove(clickId_);
}

}  // namespace taxi
