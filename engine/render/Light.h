// A light source: the sun (directional, shining along the object's forward) or a point light with a
// colour, range and intensity. The brightest enabled directional light is the sun; the point lights
// nearest the camera (32 at most by default) light the frame, up to 8 on any one surface.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace eng {

enum class LightType { Directional, Point };

class Light : public Behaviour {
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;   // metres; point lights only
    bool shadows = false;  // accepted for the scenes' sake; no shadow maps are drawn

    Light() = default;
    explicit Light(LightType t) : type(t) {}

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
