// Text entry: focus through the UI system, editing from Input's typed text and keys.
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace eng {

// Edits, whether typed, pasted, erased or set by code, pass through setTextWithoutNotify, which
// filters the text, stores it and refreshes the display; setText adds the change event. The focus
// itself is held by UiSystem, so the field asks it instead of keeping a flag of its own. Keys are
// read in onFrame only while the field has the focus.
std::string InputField::limited(const std::string& t) const {
    std::u32string u = utf8ToU32(t);
    std::u32string kept;
    for (char32_t c : u) {
        if (c == U'\r') continue;
        if (c == U'\n' && !multiLine) continue;
        if (c < 0x20 && c != U'\n' && c != U'\t') continue;
        kept.push_back(c);
    }
    // Counted in code points, not bytes, so a two-byte Persian letter uses up one place.
    if (characterLimit > 0 && kept.size() > static_cast<size_t>(characterLimit)) kept.resize(characterLimit);
    return u32ToUtf8(kept);
}

void InputField::setTextWithoutNotify(const std::string& t) {
    text_ = limited(t);
    refreshDisplay(isFocused());
}

void InputField::setText(const std::string& t) {
    std::string old = text_;
    setTextWithoutNotify(t);
    // Compared after filtering: typing into a field already at its limit leaves text_ as it was
    // and raises nothing.
    if (text_ != old) onValueChanged.invoke(text_);
}

bool InputField::isFocused() const {
    UiSystem* ui = world().findSystem<UiSystem>();
    return ui && ui->focusedField() == this;
}

void InputField::activate() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    world().system<UiSystem>().setFocus(this);
    refreshDisplay(true);
}

void InputField::deactivate() {
    // Checked first so that a field without the focus cannot take it away from another one.
    if (UiSystem* ui = world().findSystem<UiSystem>(); ui && ui->focusedField() == this)
        ui->setFocus(nullptr);
}

void InputField::onFocusLost() {
    refreshDisplay(false);
    onEndEdit.invoke(text_);
}

void InputField::typeText(const std::string& utf8) {
    if (utf8.empty()) return;
    setText(text_ + utf8);
}

void InputField::backspace() {
    std::u32string u = utf8ToU32(text_);
    if (u.empty()) return;
    // Removes a whole code point; cutting the UTF-8 string by a byte could leave a broken
    // sequence.
    u.pop_back();
    setText(u32ToUtf8(u));
}

void InputField::refreshDisplay(bool focused) {
    if (Text* t = textComponent.get()) {
        t->text = text_;
        // Half a second on, half off, on the real clock.
        t->showCaret = focused && std::fmod(world().clock().unscaledTime, 1.06f) < 0.53f;
    }
    // An empty field hides its placeholder as soon as it is focused, leaving just the caret.
    if (Graphic* p = placeholder.get()) p->object().setActive(text_.empty() && !focused);
}

void InputField::onFrame() {
    Selectable::onFrame();
    bool focused = isFocused();
    if (focused) {
        if (Input* in = world().findSystem<Input>()) {
            bool ctrl = in->key(Key::LeftControl) || in->key(Key::RightControl);
            if (!in->textTyped().empty()) typeText(in->textTyped());
            if (in->keyDown(Key::Backspace)) backspace();
            if (ctrl && in->keyDown(Key::V)) {
                UiSystem& ui = world().system<UiSystem>();
                if (ui.clipboardText) typeText(ui.clipboardText());
            }
            // Escape ends the edit in both modes and keeps the text typed so far; Return does so
            // only in a one-line field.
            if ((in->keyDown(Key::Return) && !multiLine) || in->keyDown(Key::Escape)) {
                deactivate();
                // The value read at the top of the frame is now stale; without this the refresh
                // below could show the caret again.
                focused = false;
            } else if (in->keyDown(Key::Return) && multiLine) {
                typeText("\n");
            }
        }
    }
    refreshDisplay(focused);
}

void InputField::onDisable() {
    // Gives up the focus before the base class shuts down, so a disabled field does not go on
    // receiving keys.
    deactivate();
    Selectable::onDisable();
}

void InputField::onPointerClick(const PointerEvent&) { activate(); }

}  // namespace eng
