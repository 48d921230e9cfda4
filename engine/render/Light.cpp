// Light registration with the render system.
#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"

namespace eng {

void Light::onEnable() { world().system<RenderSystem>().addLight(this); }

void Light::onDisable() {
    if (auto* rs = world().findSystem<RenderSystem>()) rs->removeLight(this);
}

}  // namespace eng
