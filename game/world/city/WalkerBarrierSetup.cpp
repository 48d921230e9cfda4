// The walkers' barriers as scene objects.
#include "game/world/city/WalkerBarrierSetup.h"

#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/common/GameLayers.h"
#include "game/common/InstallContext.h"
#include "game/world/city/CityLayout.h"

namespace taxi {

// Each barrier rectangle becomes a child with one box collider; an empty list still yields the
// parent, without children.
eng::SceneObject* addWalkerBarriers(InstallContext& ctx, const CityLayout& layout) {
    eng::SceneObject* parent = ctx.scene.createObject("WalkerBarriers", ctx.cityRoot);
    const float height = layout.walkerBarrierHeight;
    for (size_t i = 0; i < layout.walkerBarriers.size(); ++i) {
        const CityRect& r = layout.walkerBarriers[i];
        eng::SceneObject* o = ctx.scene.createObject("WalkerBarrier (" + std::to_string(i) + ")", parent);
        o->setPosition(r.center(0.0f));
        o->layer = eng::Layers::IgnoreRaycast;
        auto* box = o->addComponent<eng::BoxCollider>();
        // The object sits at height 0, so the box is lifted by half its height to stand on that
        // level: a height of 3 spans 0 to 3.
        box->setCenter({0, height * 0.5f, 0});
        box->setSize({r.width(), height, r.depth()});
        // The mask names the layers to leave out, hence the inversion: every bit but the walkers'
        // is set.
        box->setExcludeLayers(~eng::layerBit(GameLayers::Npc));
    }
    return parent;
}

}  // namespace taxi
