// While the game is paused only its pause menu answers the keyboard: Escape (the back key) still
// resumes, but the city's keys (enter a car, horn, locator, driving) read as up until the game goes
// on, so a key pressed on the pause menu does nothing behind it.
#pragma once

namespace eng {
class World;
}

namespace taxi {

class PauseKeyboard {
public:
    static void take(eng::World& world);
    static void giveBack(eng::World& world);
};

}  // namespace taxi
