// The bot's install into a scene.
#include "game/autopilot/AutopilotSetup.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/common/InstallContext.h"
#include "game/player/EnterCar.h"

namespace taxi {

Autopilot* addAutopilot(InstallContext& ctx, const StreetMap& streets, Autopilot::Mode mode) {
    // A missing player and a player without EnterCar both end in the error below, before any
    // object is created, so a failed install leaves the scene as it was.
    EnterCar* enter = ctx.player ? ctx.player->getComponent<EnterCar>() : nullptr;
    if (!enter) {
        eng::log::error("Autopilot: no player to drive; the bot stays off.");
        return nullptr;
    }
    // An empty map only warns: the bot is still created and returned, so a non-null result does
    // not mean it will drive.
    if (streets.empty()) eng::log::warning("Autopilot: no streets; the bot will not drive.");
    auto* bot = ctx.scene.createObject("Autopilot")->addComponent<Autopilot>();
    bot->mode = mode;
    bot->streets = streets;
    bot->player = enter;
    bot->cameraObject = ctx.camera;
    return bot;
}

MenuAutopilot* addMenuAutopilot(eng::Scene& scene) {
    return scene.createObject("MenuAutopilot")->addComponent<MenuAutopilot>();
}

}  // namespace taxi
