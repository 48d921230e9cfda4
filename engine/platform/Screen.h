// The size of the screen the game draws to, in pixels, for game code that lays things out in screen
// space (touch zones, indicators). The window (or the headless renderer) keeps it current.
#pragma once

namespace eng {

struct Screen {
    static int width();
    static int height();
    static void setSize(int width, int height);  // values below 1 are taken as 1
    // Dots per inch of the display when known, else 96.
    static float dpi();
    static void setDpi(float dpi);
};

}  // namespace eng
