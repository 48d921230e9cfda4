// The tween system: every running tween of the world, advanced once a frame after the routines.
//   Tweens& tw = world.system<Tweens>();
//   tw.to<float>(&obj, getter, setter, 1.0f, 0.25f).setEase(Ease::OutQuad);
//   tw.cancel(&obj);   // stops obj's tweens without their completion actions
// A tween reads its start value when its delay is over. Tweens started by a completion action
// begin advancing in the next frame. Game-clock tweens stand still at time scale 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenSequence.h"

namespace eng {

namespace tweenmix {
inline float mix(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 mix(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 mix(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace tweenmix

class Tweens final : public WorldSystem {
public:
    Tweens() = default;
    explicit Tweens(World& world) : world_(&world) {}
    ~Tweens() override;

    // The tween system of the running world (created on first use), or null without a world.
    static Tweens* current();

    // Advances every tween with the world clock's scaled and real frame time.
    void afterRoutines() override;
    // Advances by hand (tests, or a world-less caller).
    void advance(float gameDeltaTime, float realDeltaTime);

    // Clock given to tweens made from now on (each tween can still choose its own).
    TweenClock defaultClock = TweenClock::Game;

    // A value from the getter's current reading (taken when the delay is over) to `to`.
    template <class T>
    Tween to(const void* target, std::function<T()> get, std::function<void(const T&)> set, T to,
             float duration) {
        auto from = std::make_shared<T>();
        auto s = make(target, duration);
        s->begin = [get = std::move(get), from] { *from = get(); };
        s->apply = [set = std::move(set), from, to](float e) { set(tweenmix::mix(*from, to, e)); };
        return Tween(s);
    }
    // A value from a fixed start to a fixed end.
    template <class T>
    Tween value(const void* target, T from, T to, float duration, std::function<void(const T&)> set) {
        auto s = make(target, duration);
        s->apply = [set = std::move(set), from, to](float e) { set(tweenmix::mix(from, to, e)); };
        return Tween(s);
    }
    // Raw progress: the setter receives the eased 0..1 value.
    Tween progress(const void* target, float duration, std::function<void(float)> set);
    // Runs action after seconds (a tween with no value); target may be null.
    Tween delayedCall(float seconds, std::function<void()> action, const void* target = nullptr);
    TweenSequence sequence(const void* target) { return TweenSequence(*this, target); }

    // Scene objects: the object is the target and the guard.
    Tween move(SceneObject& o, const Vec3& worldPos, float duration);
    Tween moveLocal(SceneObject& o, const Vec3& localPos, float duration);
    Tween scale(SceneObject& o, const Vec3& localScale, float duration);
    Tween rotateLocal(SceneObject& o, const Quat& localRot, float duration);

    // Stops every tween of the target without running completion actions. Returns how many.
    int cancel(const void* target);
    bool isTweening(const void* target) const;
    int count() const;
    void cancelAll();

private:
    std::shared_ptr<TweenState> make(const void* target, float duration);
    // True when the tween has finished (its completion action is then due).
    static bool step(TweenState& s, float dt);
    static void release(TweenState& s);

    World* world_ = nullptr;
    std::vector<std::shared_ptr<TweenState>> tweens_;
    uint64_t nextId_ = 1;
};

}  // namespace eng
