// The current screen size; one value per process, set by the window or the headless renderer.
#include "engine/platform/Screen.h"

#include <cmath>

namespace eng {
namespace {
int gWidth = 1280;
int gHeight = 720;
float gDpi = 96.0f;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
void Screen::setSize(int w, int h) {
    gWidth = w < 1 ? 1 : w;
    gHeight = h < 1 ? 1 : h;
}
float Screen::dpi() { return gDpi; }
void Screen::setDpi(float d) { gDpi = std::isfinite(d) && d > 1.0f ? d : 96.0f; }

}  // namespace eng
