// The scene "Menu" for now: the title, the player's coins and level, the player's car on show
// under the sky, and a start button that loads "Gameplay". The full menu comes later.
#pragma once

namespace eng {
class Button;
class Scene;
class SceneObject;
}  // namespace eng

namespace taxi {

struct MenuObjects {
    eng::SceneObject* canvas = nullptr;
    eng::SceneObject* title = nullptr;
    eng::SceneObject* coins = nullptr;
    eng::SceneObject* level = nullptr;
    eng::Button* startButton = nullptr;
};

class MenuScene {
public:
    static MenuObjects build(eng::Scene& scene);
};

}  // namespace taxi
