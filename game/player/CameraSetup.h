// The cameras of a scene with a player: the main camera "Main Camera" (tag "MainCamera", with the
// audio listener and the rig brain that follows the active rig camera), and the rig "CameraRig"
// with its on-foot, aiming and in-car cameras following the player.
//   addMainCamera(ctx, sky);  // before the player, whose movement steers by it
//   addPlayer(ctx);
//   addCameraRig(ctx);
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class CameraRigManager;
struct InstallContext;

// Creates the main camera clearing to the sky colour and sets ctx.camera.
eng::SceneObject* addMainCamera(InstallContext& ctx, const eng::Color& sky);

// Creates the rig following ctx.player, starting on foot.
CameraRigManager* addCameraRig(InstallContext& ctx);

// A developer's first view ("foot", "car", "top"; see DeveloperView); empty takes $TAXI_CAMERA,
// and with neither nothing is made.
void addDeveloperView(InstallContext& ctx, const std::string& view);

}  // namespace taxi
