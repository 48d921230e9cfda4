// Builders of the menu panels' interface elements.
#include "game/menus/MenuWidgets.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RtlText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/common/UiBuild.h"

namespace taxi {

using eng::Color;
using eng::RectTransform;
using eng::SceneObject;
using eng::Vec2;

namespace {
// A centred label that lets touches through.
template <class T>
T* styled(T* t, const std::string& text, float fontSize, Color c) {
    // Shared by the Text and RtlText labels: a template because it sets the same five fields on
    // either type. raycastTarget goes off so that a label lying on a button or slider doesn't take
    // the press meant for the control under it.
    t->text = text;
    t->fontSize = fontSize;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->color = c;
    t->raycastTarget = false;
    return t;
}
}  // namespace

// The anchored builders below all start here or in UiBuild's button(). The struct holds a
// reference to the scene and no other state, so a MenuWidgets can be made on the spot, but it must
// not outlive its scene.
RectTransform* MenuWidgets::element(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                                    Vec2 size) const {
    return UiBuild(scene).element(parent, name, anchor, pos, size);
}

RectTransform* MenuWidgets::fill(SceneObject* parent, const std::string& name) const {
    return UiBuild(scene).fill(parent, name);
}

// Puts an Image on a new element and colours it. raycastTarget is left as the Image sets it, so a
// caller that wants touches to pass through has to switch it off on the result, as bar() and
// slider() do.
eng::Image* MenuWidgets::panel(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                               Color c) const {
    auto* img = element(parent, name, anchor, pos, size)->object().addComponent<eng::Image>();
    img->color = c;
    return img;
}

// With shape on, the stored text is the output of Fa::faConvert, not the string passed in. A
// screen that later writes to the returned Text directly has to convert its own string first.
eng::Text* MenuWidgets::label(SceneObject* parent, const std::string& name, const std::string& text,
                              float size, Color c, bool shape) const {
    return styled(fill(parent, name)->object().addComponent<eng::Text>(), shape ? Fa::faConvert(text) : text,
                  size, c);
}

// The same as label(), shaping included, but on an element with its own anchor, offset and size
// instead of one that fills the parent.
eng::Text* MenuWidgets::labelAt(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                                Vec2 size, const std::string& text, float fontSize, Color c,
                                bool shape) const {
    return styled(element(parent, name, anchor, pos, size)->object().addComponent<eng::Text>(),
                  shape ? Fa::faConvert(text) : text, fontSize, c);
}

eng::Button* MenuWidgets::button(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                                 Vec2 size, const std::string& persian, Color c, float fontSize) const {
    // Always with a caption, so that the screen can write it later.
    return UiBuild(scene).button(parent, name, anchor, pos, size,
                                 persian.empty() ? " " : Fa::faConvert(persian), c, fontSize);
}

// Hands the text over unconverted, unlike labelAt(): RtlText orders and shapes the logical text
// itself, so running it through Fa::faConvert as well would shape it twice.
eng::RtlText* MenuWidgets::mixedLabelAt(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                                        Vec2 size, const std::string& text, float fontSize, Color c) const {
    return styled(element(parent, name, anchor, pos, size)->object().addComponent<eng::RtlText>(), text,
                  fontSize, c);
}

eng::Button* MenuWidgets::mixedButton(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                                      Vec2 size, const std::string& text, Color c, float fontSize) const {
    eng::Button* b = UiBuild(scene).button(parent, name, anchor, pos, size, "", c, fontSize);
    // Named as button() names its caption, so that caption() finds it.
    eng::RtlText* t = mixedLabelAt(&b->object(), "Text", {0.5f, 0.5f}, {0, 0}, size, text, fontSize);
    // The caption was made as a centred element of the button's size. Anchors at (0, 0) and (1, 1)
    // with a zero sizeDelta stretch it over the whole button instead, so it follows the button if
    // that is resized later.
    if (auto* rt = t->object().getComponent<RectTransform>()) {
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
    }
    return b;
}

// Builds two nested images: the dark track, named with "Track" added to the name, and the coloured
// image filling it, which has the plain name. The inner one is returned, so the caller shows
// progress through its fillAmount, while moving or hiding the whole bar means reaching for its
// parent.
eng::Image* MenuWidgets::bar(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                             Color c) const {
    eng::Image* track = panel(parent, name + "Track", anchor, pos, size, Color{0, 0, 0, 0.45f});
    track->raycastTarget = false;
    auto* img = fill(&track->object(), name)->object().addComponent<eng::Image>();
    img->color = c;
    // The fill grows from the left edge with fillAmount: 0.25 shows the left quarter of the track.
    // It starts at 0, so the bar looks empty until the caller sets a value.
    img->fillMethod = eng::Image::FillMethod::Horizontal;
    img->fillOrigin = eng::Image::Left;
    img->fillAmount = 0.0f;
    img->raycastTarget = false;
    return img;
}

// Has two layouts. Without a larger touchHeight, the slider's own image is the visible track. With
// one, the slider's element becomes a tall transparent touch area, and the track and the knob are
// drawn as smaller children inside it. Both end with the same fillRect and handleRect wiring, so
// callers use the result alike.
eng::Slider* MenuWidgets::slider(SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                                 Vec2 size, float touchHeight) const {
    // Strictly greater: a touchHeight equal to the track's height, or the default 0, gives the
    // plain layout. For a size of 400 x 20 and a touchHeight of 100, the element is 400 x 100 and
    // the drawn track inside it stays 400 x 20.
    const bool finger = touchHeight > size.y;
    RectTransform* rt = element(parent, name, anchor, pos, finger ? Vec2{size.x, touchHeight} : size);
    auto* own = rt->object().addComponent<eng::Image>();
    // Alpha 0 hides the touch area but keeps its Image, whose raycastTarget is left alone here so
    // that it can still catch presses above and below the thin track.
    own->color = finger ? Color{0, 0, 0, 0} : Color{0, 0, 0, 0.5f};
    auto* s = rt->object().addComponent<eng::Slider>();
    SceneObject* track = &rt->object();
    if (finger) {
        eng::Image* bar = panel(track, "Track", {0.5f, 0.5f}, {0, 0}, size, Color{0, 0, 0, 0.5f});
        bar->raycastTarget = false;
        // From here on, track means the thin child bar, so the fill below gets the drawn height
        // and not the full touch height.
        track = &bar->object();
    }
    RectTransform* fillRt = fill(track, "Fill");
    auto* fi = fillRt->object().addComponent<eng::Image>();
    fi->color = kAccent;
    fi->raycastTarget = false;
    // A knob a finger can see under it on a phone.
    const float knob = finger ? touchHeight * 0.45f : size.y * 1.4f;
    // The handle is a child of the slider's element, not of the track, so it can be taller than
    // the drawn bar.
    RectTransform* handle = element(&rt->object(), "Handle", {0, 0.5f}, {0, 0},
                                    finger ? Vec2{touchHeight, touchHeight} : Vec2{knob, knob});
    auto* hi = handle->object().addComponent<eng::Image>();
    if (finger) {
        // The square takes the finger (and hands it to the slider); the knob in it is what shows.
        hi->color = Color{0, 0, 0, 0};
        eng::Image* k = panel(&handle->object(), "Knob", {0.5f, 0.5f}, {0, 0}, {knob, knob}, Color::white());
        // The press has to land on the square handle around the knob, so the knob itself lets it
        // through.
        k->raycastTarget = false;
    } else {
        hi->color = Color::white();
        hi->raycastTarget = false;
    }
    // The slider learns its parts last, once both exist; these two references tie its value to the
    // fill and the handle.
    s->fillRect = eng::Ref<RectTransform>(fillRt);
    s->handleRect = eng::Ref<RectTransform>(handle);
    return s;
}

// Finds the caption by the child name "Text", so renaming that child breaks the lookup. Gives null
// for a null button, for one without such a child, and when the child has no Text component, so
// callers should check the result before writing to it.
eng::Text* MenuWidgets::caption(eng::Button* b) {
    if (!b) return nullptr;
    SceneObject* t = b->object().find("Text");
    return t ? t->getComponent<eng::Text>() : nullptr;
}

}  // namespace taxi
