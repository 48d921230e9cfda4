// What a player sees of a shot: a short muzzle flash, a tracer from the muzzle to where the shot
// ends, and where it hits a surface a spark burst and a mark that stays for a while. Sits beside
// PlayerShooting, which calls Play for every shot fired.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Behaviour.h"

namespace eng {
class SceneObject;
}

namespace taxi {

class ShotEffects : public eng::Behaviour {
public:
    float tracerTime = 0.07f;   // s
    float sparkTime = 0.12f;    // s
    float markLifetime = 8.0f;  // s
    float markSize = 0.2f;      // m

    // hit: the shot ended on a surface at `to` with `normal`; marks are for surfaces, not people.
    void Play(const eng::Vec3& from, const eng::Vec3& to, bool hit, const eng::Vec3& normal, bool mark);

    void onCreate() override;

private:
    eng::SceneObject* piece(const char* name, const eng::MeshPtr& mesh, const eng::MaterialPtr& mat,
                            const eng::Vec3& position, const eng::Quat& rotation, float lifetime);

    eng::MeshPtr unitBox_;
    eng::MaterialPtr tracer_, spark_, mark_, hole_;
};

// Shown for a moment each time it is switched on (the muzzle flash: PlayerShooting restarts it by
// switching its object off and on), then it switches its object off again.
class FlashBurst : public eng::Behaviour {
public:
    float duration = 0.05f;  // s

    void onEnable() override { left_ = duration; }
    void onFrame() override;

private:
    float left_ = 0.0f;
};

}  // namespace taxi
