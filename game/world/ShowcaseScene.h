// "Showcase": a small scene that shows the presentation layer at work — coloured boxes under the sun
// and a point light, and a canvas with a panel, a Persian line shaped by Fa.faConvert in a plain text
// and the same line in a right-to-left text. Used to look at rendering and text on a new machine
// (`taxi --scene Showcase --screenshot shot.png`) and by a picture test.
#pragma once

#include <string>

namespace eng {
class Scene;
}

namespace taxi {

// The Persian line shown twice: "Taxi passenger 20" in logical order.
std::string showcasePersianLine();
void buildShowcaseScene(eng::Scene& scene);
void registerShowcaseScene();

}  // namespace taxi
