// Small builders for the menu panels' interface: elements anchored in their parent, coloured
// panels, shaped Persian labels, buttons with a caption, sliders and filled bars.
//   MenuWidgets ui{scene};
//   eng::Button* b = ui.button(panel, "Btn_Start", {0.5f, 0}, {0, 120}, {420, 120}, "شروع بازی");
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace eng {
class Button;
class Image;
class RectTransform;
class RtlText;
class Scene;
class SceneObject;
class Slider;
class Text;
}  // namespace eng

namespace taxi {

struct MenuWidgets {
    eng::Scene& scene;

    static constexpr eng::Color kPanel{0.06f, 0.08f, 0.13f, 0.86f};
    static constexpr eng::Color kButton{0.13f, 0.16f, 0.24f, 0.95f};
    static constexpr eng::Color kAccent{0.98f, 0.74f, 0.10f, 1.0f};
    static constexpr eng::Color kGreen{0.12f, 0.58f, 0.28f, 0.96f};

    // An element anchored at a point of its parent (0..1 each way), offset in reference units.
    eng::RectTransform* element(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor,
                                eng::Vec2 pos, eng::Vec2 size) const;
    eng::RectTransform* fill(eng::SceneObject* parent, const std::string& name) const;
    eng::Image* panel(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                      eng::Vec2 size, eng::Color c = kPanel) const;
    // A plain text element filling its parent; persian is shaped (pass shape = false for numbers).
    eng::Text* label(eng::SceneObject* parent, const std::string& name, const std::string& text, float size,
                     eng::Color c = eng::Color::white(), bool shape = true) const;
    eng::Text* labelAt(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                       eng::Vec2 size, const std::string& text, float fontSize,
                       eng::Color c = eng::Color::white(), bool shape = true) const;
    eng::Button* button(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                        eng::Vec2 size, const std::string& persian, eng::Color c = kButton,
                        float fontSize = 40) const;
    // For Persian mixed with Latin letters, digits or punctuation ("دویدن: Shift"): an element that
    // orders and shapes the logical text itself, centred. Write its text unshaped.
    eng::RtlText* mixedLabelAt(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor,
                               eng::Vec2 pos, eng::Vec2 size, const std::string& text, float fontSize,
                               eng::Color c = eng::Color::white()) const;
    // A button whose caption is such an element.
    eng::Button* mixedButton(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor,
                             eng::Vec2 pos, eng::Vec2 size, const std::string& text, eng::Color c = kButton,
                             float fontSize = 40) const;
    // A horizontal bar filled from the left: the dark track and the filled image on it.
    eng::Image* bar(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                    eng::Vec2 size, eng::Color c = kAccent) const;
    // A slider drawn as a track of the given size. With a touchHeight above the track's height, the
    // slider catches touches over that height and its handle is a touchHeight square (a finger's
    // size) around the visible knob.
    eng::Slider* slider(eng::SceneObject* parent, const std::string& name, eng::Vec2 anchor, eng::Vec2 pos,
                        eng::Vec2 size, float touchHeight = 0.0f) const;
    // The caption text of a button made by button() (null when it has none).
    static eng::Text* caption(eng::Button* b);
};

}  // namespace taxi
