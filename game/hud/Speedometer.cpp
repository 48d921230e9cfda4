// Speed read-out.
#include "game/hud/Speedometer.h"

#include <cmath>
#include <string>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/player/CarController.h"
#include "game/player/EnterCar.h"

namespace taxi {

int Speedometer::DisplayedKmh(float kmh) {
    // NaN and infinity have no int value, so they read as 0 before the cast below.
    if (!std::isfinite(kmh) || kmh <= 0.0f) return 0;
    // In the default rounding mode halves go to the even number: 52.5 shows 52 and 53.5 shows 54.
    // The cap turns 1200 into 999.
    return static_cast<int>(std::nearbyint(std::min(kmh, 999.0f)));
}

void Speedometer::onAfterFrame() {
    EnterCar* e = enterCar.get();
    CarController* car = e && e->driving ? e->currentcar.get() : nullptr;
    if (eng::SceneObject* p = panel.get(); p && p->activeSelf() != (car != nullptr))
        p->setActive(car != nullptr);
    if (!car) return;
    const int kmh = DisplayedKmh(car->speed);
    // shown_ starts at -1, which DisplayedKmh never returns, so the first reading is written even
    // when it is 0.
    if (kmh == shown_) return;  // the text is shaped only when the number changes
    shown_ = kmh;
    if (eng::Text* t = value.get()) t->text = Fa::faConvert(std::to_string(kmh));
}

}  // namespace taxi
