// Interface tweens built on the generic value tweens.
#include "engine/ui/UiTweens.h"

#include <cmath>
#include <memory>

#include "engine/scene/SceneObject.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// Builds tweens that read and write a property of one interface element. Most capture a plain
// pointer to the component, so each tween is guarded by that component as well as tied to its
// scene object. Rotation also uses deltaAngle to pick the shorter turn.
float UiTweens::deltaAngle(float a, float b) {
    // fmod leaves a value between -360 and 360, so one correction is enough: from 350 to 10 gives
    // -340, then 20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

Tween UiTweens::anchoredPosition(Tweens& tw, RectTransform& rt, Vec2 to, float duration) {
    RectTransform* p = &rt;
    return tw
        .to<Vec2>(
            &rt.object(), [p] { return p->anchoredPosition; },
            [p](const Vec2& v) { p->anchoredPosition = v; }, to, duration)
        .setGuard(p);
}

Tween UiTweens::anchoredY(Tweens& tw, RectTransform& rt, float to, float duration) {
    RectTransform* p = &rt;
    return tw
        .to<float>(
            &rt.object(), [p] { return p->anchoredPosition.y; },
            [p](const float& v) { p->anchoredPosition.y = v; }, to, duration)
        .setGuard(p);
}

Tween UiTweens::scale(Tweens& tw, RectTransform& rt, const Vec3& to, float duration) {
    return tw.scale(rt.object(), to, duration).setGuard(&rt);
}

Tween UiTweens::rotation(Tweens& tw, RectTransform& rt, float toDegrees, float duration) {
    RectTransform* p = &rt;
    // Shared between both lambdas: begin fills the values in and the progress step reads them.
    auto from = std::make_shared<float>(0.0f);
    auto target = std::make_shared<float>(toDegrees);
    Tween t = tw.progress(&rt.object(), duration,
                          [p, from, target](float e) { p->rotation = *from + (*target - *from) * e; });
    // The start angle is read when the tween begins, not when it is created. From 350 to 10 the
    // target becomes 370, so the element ends at 370, not 10.
    t.state()->begin = [p, from, target, toDegrees] {
        *from = p->rotation;
        *target = *from + deltaAngle(*from, toDegrees);
    };
    return t.setGuard(p);
}

Tween UiTweens::alpha(Tweens& tw, FadeGroup& g, float to, float duration) {
    FadeGroup* p = &g;
    return tw
        .to<float>(
            &g.object(), [p] { return p->alpha; }, [p](const float& v) { p->alpha = v; }, to, duration)
        .setGuard(p);
}

Tween UiTweens::color(Tweens& tw, Graphic& g, const Color& to, float duration) {
    Graphic* p = &g;
    return tw
        .to<Color>(
            &g.object(), [p] { return p->color; }, [p](const Color& v) { p->color = v; }, to, duration)
        .setGuard(p);
}

}  // namespace eng
