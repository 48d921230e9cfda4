// Mesh renderer registration with the render system and its own-material copy.
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

// A clone shares the mesh and the material it draws; its own copy is made when it asks for one.
MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : Behaviour(o),
      mesh(o.mesh),
      sharedMaterial(o.sharedMaterial),
      visible(o.visible),
      isStatic(o.isStatic),
      renderLayerMask(o.renderLayerMask),
      minDistance(o.minDistance),
      maxDistance(o.maxDistance) {}

Material& MeshRenderer::material() {
    if (!ownMaterial_) {
        sharedMaterial =
            sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        sharedMaterial->markChanged();
        ownMaterial_ = true;
    }
    return *sharedMaterial;
}

Bounds MeshRenderer::worldBounds() const {
    if (!mesh) return {};
    return mesh->bounds().transformed(object().localToWorld());
}

void MeshRenderer::onEnable() { world().system<RenderSystem>().addRenderer(this); }

void MeshRenderer::onDisable() {
    if (auto* rs = world().findSystem<RenderSystem>()) rs->removeRenderer(this);
}

}  // namespace eng
