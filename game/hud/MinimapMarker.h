// Keeps its object on the minimap while it is enabled and active: a car that is pooled or
// destroyed leaves the map with it. Put it on a template and every copy shows.
//   car->addComponent<MinimapMarker>()->kind = Minimap::Kind::Police;
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "game/hud/Minimap.h"

namespace taxi {

class MinimapMarker : public eng::Behaviour {
public:
    Minimap::Kind kind = Minimap::Kind::Other;
    eng::Color color{1, 1, 1, 1};

    MinimapMarker() = default;
    // A copy is shown on its own when it is enabled.
    MinimapMarker(const MinimapMarker& o) : Behaviour(o), kind(o.kind), color(o.color) {}

    bool shown() const { return shownOn_.get() != nullptr; }

    void onEnable() override;
    // The map may be made after the object (while the scene is built).
    void onFirstFrame() override;
    void onDisable() override;

private:
    void show();
    eng::Ref<Minimap> shownOn_;
};

}  // namespace taxi
