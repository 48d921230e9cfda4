// A scene object's own minimap marker.
#include "game/hud/MinimapMarker.h"

namespace taxi {

void MinimapMarker::show() {
    Minimap* map = Minimap::Instance.get();
    // With no map yet at onEnable, onFirstFrame tries again; shownOn_ makes the second call do
    // nothing if the first succeeded.
    if (!map || shownOn_.get() == map) return;
    map->addMarker(&object(), color, kind);
    shownOn_ = map;
}

void MinimapMarker::onEnable() { show(); }

void MinimapMarker::onFirstFrame() { show(); }

void MinimapMarker::onDisable() {
    // Removed from the map that took the marker, whatever Instance is now.
    if (Minimap* map = shownOn_.get()) map->removeMarker(&object());
    shownOn_.reset();
}

}  // namespace taxi
