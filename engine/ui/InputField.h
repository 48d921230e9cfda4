// A one-line (or multi-line) text entry: tapping it takes the focus and opens the platform's text
// input; typed text, backspace and paste (Ctrl+V) edit it up to a character limit; Return, Escape
// or a tap elsewhere ends the edit and raises onEndEdit.
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Text;
class Graphic;

class InputField : public Selectable, public PointerClickHandler {
public:
    Ref<Text> textComponent;   // shows the text (a right-to-left text for Persian entry)
    Ref<Graphic> placeholder;  // shown while the text is empty
    int characterLimit = 0;    // code points; 0 = no limit
    bool multiLine = false;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    void setText(const std::string& t);  // trims to the limit; raises onValueChanged on change
    void setTextWithoutNotify(const std::string& t);

    bool isFocused() const;
    void activate();    // takes the focus
    void deactivate();  // ends the edit (raises onEndEdit)
    // Called by the UI system when the focus moves away.
    void onFocusLost();

    // Edits as typed input would (used by the frame update and by tests).
    void typeText(const std::string& utf8);
    void backspace();

    void onFrame() override;
    void onDisable() override;
    void onPointerClick(const PointerEvent& e) override;

private:
    std::string limited(const std::string& t) const;
    void refreshDisplay(bool focused);
    std::string text_;
};

}  // namespace eng
