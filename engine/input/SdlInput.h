// The SDL2 input backend: keyboard (by physical position, so WASD works on any layout), mouse,
// fingers, typed text and the first game controller.
// It takes only input events from SDL's queue; window and application events stay for the Window.
#pragma once

#include <memory>

#include "engine/input/Input.h"

namespace eng {

class SdlInput final : public InputBackend {
public:
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void pump(Input& input) override;
    void setTextInputActive(bool on) override;
    void setPointerCaptured(bool on) override;
    const char* name() const override { return "sdl"; }

    // Translates an SDL scancode number to a key (Key::None when the game has no name for it).
    static Key keyFromScancode(int scancode);

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace eng
