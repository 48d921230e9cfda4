// PoliceSirenLight: on a police car's light bar. While its police driver chases, the blue and the
// red lamp flash in turn (the lamp material glows and a small point light comes on) and the bar
// turns about its own vertical axis; in every other state all lamps are dark.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Light;
class Material;
class MeshRenderer;
class SceneObject;
}  // namespace eng

namespace taxi {

class PoliceCarAI;

class PoliceSirenLight : public eng::Behaviour {
public:
    // --- settings ---
    eng::Ref<eng::MeshRenderer> blueLightRenderer, redLightRenderer;
    eng::Ref<eng::Light> blueLight, redLight;  // optional
    eng::Ref<PoliceCarAI> policeAI;            // found on this object or above at start
    eng::Color blueEmissionOn{0.0f, 1.2f, 12.0f, 3.0f};
    eng::Color redEmissionOn{12.0f, 0.15f, 0.15f, 3.0f};
    eng::Color emissionOff{0.0f, 0.0f, 0.0f, 1.0f};
    float flashInterval = 0.18f;  // from one flash start to the next
    float onDuration = 0.13f;
    float lightRange = 18.0f;
    float lightIntensity = 6.0f;
    bool rotateBar = true;
    float rotationSpeed = 180.0f;             // degrees per second
    eng::Ref<eng::SceneObject> barTransform;  // optional

    bool IsActive() const { return _sirenActive; }
    // Darkens every lamp whatever `on` is; the next frames light them again while chasing.
    void SetSirenState(bool on);
    // Which lamp is lit now (for tests and the overlay).
    bool blueLit() const { return _lightOn && _bluePhase; }
    bool redLit() const { return _lightOn && !_bluePhase; }

    void onFirstFrame() override;
    void onFrame() override;

private:
    void darken();
    void light(bool blue);

    eng::Material* _blueMat = nullptr;
    eng::Material* _redMat = nullptr;
    bool _sirenActive = false;
    float _timer = 0.0f;
    bool _bluePhase = true;
    bool _lightOn = false;
};

}  // namespace taxi
