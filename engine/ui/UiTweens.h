// Tweens of interface properties. Each uses the element's scene object as its target, so
// Tweens::cancel(&element.object()) stops all of them.
#pragma once

#include "engine/core/Math.h"
#include "engine/tween/Tweens.h"

namespace eng {

class RectTransform;
class FadeGroup;
class Graphic;

class UiTweens {
public:
    static Tween anchoredPosition(Tweens& tw, RectTransform& rt, Vec2 to, float duration);
    static Tween anchoredY(Tweens& tw, RectTransform& rt, float to, float duration);
    static Tween scale(Tweens& tw, RectTransform& rt, const Vec3& to, float duration);
    // Rotation about the screen axis, turning the short way round.
    static Tween rotation(Tweens& tw, RectTransform& rt, float toDegrees, float duration);
    static Tween alpha(Tweens& tw, FadeGroup& g, float to, float duration);
    static Tween color(Tweens& tw, Graphic& g, const Color& to, float duration);
    // Shortest signed turn from a to b, -180..180.
    static float deltaAngle(float a, float b);
};

}  // namespace eng
