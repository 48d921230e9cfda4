// Tracer, sparks, hit marks and the muzzle flash's timer.
#include "game/player/ShotEffects.h"

#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace taxi {

using eng::Quat;
using eng::Vec3;

namespace {

eng::MaterialPtr glowing(const eng::Color& c, const eng::Color& glow) {
    auto m = eng::makeMaterial(c);
    m->emission = glow;
    m->unlit = true;
    m->markChanged();
    return m;
}

// A rotation whose forward is dir (any up when dir is vertical).
Quat facing(const Vec3& dir) {
    if (dir.sqrLength() < 1e-10f) return Quat::identity();
    Vec3 d = dir.normalized();
    Vec3 up = std::fabs(d.y) > 0.99f ? Vec3{1, 0, 0} : Vec3::up();
    return Quat::lookRotation(d, up);
}

}  // namespace

void ShotEffects::onCreate() {
    unitBox_ = eng::makeMesh(eng::Mesh::box({1, 1, 1}));
    tracer_ = glowing({1.0f, 0.9f, 0.55f, 1}, {1.6f, 1.3f, 0.6f, 1});
    spark_ = glowing({1.0f, 0.8f, 0.3f, 1}, {2.0f, 1.4f, 0.4f, 1});
    // Pale chipped plaster round a dark hole: it shows on dark and light walls alike.
    mark_ = eng::makeMaterial({0.86f, 0.82f, 0.72f, 1});
    hole_ = eng::makeMaterial({0.04f, 0.04f, 0.04f, 1});
}

eng::SceneObject* ShotEffects::piece(const char* name, const eng::MeshPtr& mesh, const eng::MaterialPtr& mat,
                                     const Vec3& position, const Quat& rotation, float lifetime) {
    eng::SceneObject* o = world().createObject(name);
    o->setPositionAndRotation(position, rotation);
    o->addComponent<eng::MeshRenderer>(mesh, mat);
    world().destroy(o, lifetime);
    return o;
}

void ShotEffects::Play(const Vec3& from, const Vec3& to, bool hit, const Vec3& normal, bool mark) {
    const Vec3 d = to - from;
    const float len = d.length();
    if (len > 0.05f) {
        eng::SceneObject* t = piece("ShotTracer", unitBox_, tracer_, from + d * 0.5f, facing(d), tracerTime);
        t->setLocalScale({0.025f, 0.025f, len});
    }
    if (!hit) return;
    const Vec3 n = normal.sqrLength() > 1e-8f ? normal.normalized() : -d.normalized();
    // A few sparks thrown off the surface, each a small glowing chip.
    for (int k = 0; k < 4; ++k) {
        const float a = static_cast<float>(k) * 1.5708f;
        Vec3 side = facing(n) * Vec3{std::cos(a), std::sin(a), 0.0f};
        Vec3 p = to + n * 0.06f + side * 0.07f;
        eng::SceneObject* s = piece("ShotSpark", unitBox_, spark_, p, facing(n + side), sparkTime);
        s->setLocalScale({0.03f, 0.03f, 0.12f});
    }
    if (mark) {
        // Just off the surface so it does not flicker into it.
        eng::SceneObject* m = piece("ShotMark", unitBox_, mark_, to + n * 0.012f, facing(n), markLifetime);
        m->setLocalScale({markSize, markSize, 0.01f});
        eng::SceneObject* h = piece("ShotHole", unitBox_, hole_, to + n * 0.02f, facing(n), markLifetime);
        h->setLocalScale({markSize * 0.45f, markSize * 0.45f, 0.01f});
    }
}

void FlashBurst::onFrame() {
    left_ -= time().deltaTime;
    if (left_ <= 0.0f) object().setActive(false);
}

}  // namespace taxi
