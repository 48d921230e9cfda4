// The flashing light bar of a police car.
#include "game/police/PoliceSirenLight.h"

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "game/police/PoliceCarAI.h"

namespace taxi {

void PoliceSirenLight::onFirstFrame() {
    // A driver assigned beforehand is kept; the search is only the fallback.
    if (!policeAI.get()) policeAI = object().getComponentInParent<PoliceCarAI>();
    // Each lamp glows on its own copy of the material, so one car's flash is not every car's.
    if (eng::MeshRenderer* r = blueLightRenderer.get()) _blueMat = &r->material();
    if (eng::MeshRenderer* r = redLightRenderer.get()) _redMat = &r->material();
    struct Setup {
        eng::Light* light;
        eng::Color color;
    };
    for (const Setup& s : {Setup{blueLight.get(), {0.1f, 0.2f, 1.0f, 1.0f}},
                           Setup{redLight.get(), {1.0f, 0.1f, 0.1f, 1.0f}}}) {
        // Either lamp may be missing; the materials then flash without it.
        if (!s.light) continue;
        s.light->type = eng::LightType::Point;
        s.light->color = s.color;
        s.light->range = lightRange;
        s.light->intensity = lightIntensity;
        s.light->shadows = false;
        // Lamps start dark and are switched on only by light().
        s.light->setEnabled(false);
    }
    SetSirenState(false);
}

// The flag lasts only until the next frame, when onFrame sets it again from the driver's state.
void PoliceSirenLight::SetSirenState(bool on) {
    _sirenActive = on;
    darken();
}

void PoliceSirenLight::darken() {
    if (_blueMat) _blueMat->setEmission(emissionOff);
    if (_redMat) _redMat->setEmission(emissionOff);
    if (eng::Light* l = blueLight.get()) l->setEnabled(false);
    if (eng::Light* l = redLight.get()) l->setEnabled(false);
}

// Sets both sides on every call, so lighting one colour also puts out the other and the two never
// glow together.
void PoliceSirenLight::light(bool blue) {
    if (_blueMat) _blueMat->setEmission(blue ? blueEmissionOn : emissionOff);
    if (_redMat) _redMat->setEmission(blue ? emissionOff : redEmissionOn);
    if (eng::Light* l = blueLight.get()) l->setEnabled(blue);
    if (eng::Light* l = redLight.get()) l->setEnabled(!blue);
}

void PoliceSirenLight::onFrame() {
    PoliceCarAI* ai = policeAI.get();
    // Without a driver the bar counts as inactive.
    const bool active = ai && ai->GetState() == PoliceCarAI::PoliceState::Chase;
    if (active != _sirenActive) {
        _sirenActive = active;
        if (!active) {
            // Resets the whole cycle when a chase ends. With the timer at zero and the blue phase
            // set, the next chase flashes blue on its first frame.
            darken();
            _timer = 0.0f;
            _bluePhase = true;
            _lightOn = false;
            return;
        }
    }
    if (!_sirenActive) return;
    const float dt = time().deltaTime;
    if (rotateBar)
        if (eng::SceneObject* bar = barTransform.get())
            bar->setLocalRotation(bar->localRotation() *
                                  eng::Quat::angleAxis(rotationSpeed * dt, eng::Vec3::up()));
    // Counts down the current part of the cycle, lit or dark; nothing changes until it runs out.
    _timer -= dt;
    if (_timer > 0.0f) return;
    if (_lightOn) {
        darken();
        _lightOn = false;
        // The dark gap is what remains of the interval: 0.18 - 0.13 = 0.05 s. Blue thus starts at
        // 0, red at about 0.18 and blue again at about 0.36, each change falling on the first
        // frame after its time. onDuration has to stay below flashInterval for a gap to exist.
        _timer = flashInterval - onDuration;
        // The colour changes as the lamp goes out, so during the gap the phase already names the
        // next lamp.
        _bluePhase = !_bluePhase;
    } else {
        light(_bluePhase);
        _lightOn = true;
        _timer = onDuration;
    }
}

}  // namespace taxi
