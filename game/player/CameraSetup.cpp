// The main camera and the camera rig.
#include "game/player/CameraSetup.h"

#include <cstdlib>

#include "engine/audio/AudioListener.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "game/common/InstallContext.h"
#include "game/player/CameraRigManager.h"
#include "game/player/CameraRigMobileInput.h"
#include "game/player/DeveloperView.h"
#include "game/player/RigCamera.h"

namespace taxi {

using eng::SceneObject;

namespace {

// Builds the cameras of a scene with a player: a main camera, a rig of three cameras with their
// manager, and on request a developer view. The rig cameras come from one helper and differ only
// in name, distance, heights and auto-centring. The context links the steps: addMainCamera stores
// its object in ctx.camera, and addCameraRig reads ctx.player, so the player must be set by then.
SceneObject* rigCamera(eng::Scene& s, SceneObject* parent, const char* name, SceneObject* target,
                       float distance, float height, float lookAt, bool autoCenter) {
    SceneObject* o = s.createObject(name, parent);
    auto* rc = o->addComponent<RigCamera>();
    rc->followTarget = target;
    rc->lookAtHeight = lookAt;
    rc->avoidObstacles = true;
    // This component rewrites the follow offset of the RigCamera beside it after each frame, so
    // distance and height are set here and not on the RigCamera.
    auto* in = o->addComponent<CameraRigMobileInput>();
    in->cameraDistance = distance;
    in->cameraHeight = height;
    in->autoCenter = autoCenter;
    return o;
}

}  // namespace

SceneObject* addMainCamera(InstallContext& ctx, const eng::Color& sky) {
    SceneObject* o = ctx.scene.createObject("Main Camera");
    o->tag = "MainCamera";
    auto* cam = o->addComponent<eng::Camera>();
    cam->clearFlags = eng::CameraClear::Sky;
    cam->backgroundColor = sky;
    cam->farClipPlane = 900.0f;
    cam->fieldOfView = 60.0f;
    o->addComponent<eng::AudioListener>();
    o->addComponent<CameraRigBrain>()->blendTime = 0.6f;
    ctx.camera = o;
    return o;
}

CameraRigManager* addCameraRig(InstallContext& ctx) {
    // On foot, aiming over the shoulder, and in the car (the player sits in the seat).
    eng::Scene& s = ctx.scene;
    SceneObject* rigObject = s.createObject("CameraRig");
    SceneObject* foot = rigCamera(s, rigObject, "VCamFoot", ctx.player, 5.0f, 2.0f, 1.5f, false);
    SceneObject* aim = rigCamera(s, rigObject, "VCamAim", ctx.player, 2.2f, 1.7f, 1.6f, false);
    // The car camera stands farthest back and is the only one that turns back behind its target
    // without input.
    SceneObject* car = rigCamera(s, rigObject, "VCamCar", ctx.player, 7.5f, 2.8f, 1.0f, true);
    auto* rig = rigObject->addComponent<CameraRigManager>();
    rig->vcamFoot = foot;
    rig->vcamAim = aim;
    rig->vcamCar = car;
    // The manager skips cameras that are not linked, so the state is applied again now that all
    // three are, leaving only the foot camera active.
    rig->SetState(CameraRigManager::CamState::Foot);
    return rig;
}

void addDeveloperView(InstallContext& ctx, const std::string& view) {
    std::string mode = view;
    // The argument wins; the environment is read only when it is empty.
    if (mode.empty())
        if (const char* env = std::getenv("TAXI_CAMERA")) mode = env;
    if (mode.empty()) return;
    ctx.scene.createObject("DeveloperView")->addComponent<DeveloperView>()->mode = mode;
}

}  // namespace taxi
