// Coin bursts: rise on a Bezier arc, then an eased flight into the counter.
#include "game/menus/CoinAnimationSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace taxi {

using eng::Vec2;

// Runs bursts of pooled coin images as routines. Play starts SpawnBurst, which takes coins from
// the pool one by one and starts an AnimateCoin for each; a coin that lands starts PulseTarget if
// no pulse is running and puts itself back in the pool. The canvas and pool are prepared by setUp,
// from the first frame or an earlier Play. One instance holds the static reference, and a second
// one destroys its own object here.
void CoinAnimationSystem::onCreate() {
    if (CoinAnimationSystem* other = Instance.get(); other && other != this) {
        world().destroy(&object());
        return;
    }
    Instance = this;
}

void CoinAnimationSystem::onDestroy() {
    // A duplicate going away must not clear the reference to the instance that stayed.
    if (Instance.get() == this) Instance.reset();
}

void CoinAnimationSystem::onFirstFrame() { setUp(); }

bool CoinAnimationSystem::setUp() {
    // The pool's parent doubles as the "already set up" mark. It stays empty while no canvas is
    // found, so a later Play tries again.
    if (_poolParent) return true;
    if (!canvas) canvas = world().findObjectOfType<eng::Canvas>();
    eng::Canvas* c = canvas.get();
    if (!c) return false;
    _canvasRect = c->rectTransform();
    eng::SceneObject* pool = world().createObject("_CoinPool", &c->object());
    auto* rt = pool->addComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
    rt->sizeDelta = {0, 0};
    rt->anchoredPosition = {0, 0};
    _poolParent = pool;
    // Five spare coins let bursts overlap a little before GetCoin has to create more; the default
    // 7 gives 12.
    for (int i = 0; i < coinCount + 5; ++i) _pool.push_back(CreateCoinFX());
    return true;
}

CoinAnimationSystem::CoinFX CoinAnimationSystem::CreateCoinFX() {
    eng::SceneObject* o = world().createObject("CoinFX", _poolParent.get());
    auto* rt = o->addComponent<eng::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {coinSize, coinSize};
    rt->anchoredPosition = {0, 0};
    auto* img = o->addComponent<eng::Image>();
    img->color = coinColor;
    // Flying coins must not catch clicks meant for the buttons beneath them.
    img->raycastTarget = false;
    if (!coinFrames.empty()) img->setPicture(coinFrames[0].texture, coinFrames[0].uv);
    o->setActive(false);
    ++_created;
    CoinFX fx;
    fx.rt = rt;
    fx.img = img;
    return fx;
}

CoinAnimationSystem::CoinFX CoinAnimationSystem::GetCoin() {
    while (!_pool.empty()) {
        CoinFX fx = _pool.front();
        _pool.pop_front();
        // Entries whose image or rect no longer exists are dropped here, and the search goes on.
        if (fx.rt && fx.img) return fx;
    }
    return CreateCoinFX();
}

void CoinAnimationSystem::Play(Vec2 startCanvasPos, int count) {
    if (!object().activeInHierarchy() || !setUp()) return;
    // Zero or a negative count means the designer's coinCount; a positive one is capped, so 20
    // gives 12 coins.
    const int n = count <= 0 ? coinCount : std::min(count, 12);
    startRoutine(SpawnBurst(startCanvasPos, n));
}

void CoinAnimationSystem::place(CoinFX& fx, Vec2 pos, float scale) {
    if (eng::RectTransform* rt = fx.rt.get()) {
        rt->anchoredPosition = pos;
        rt->setLocalScale({scale, scale, 1});
    }
}

eng::Routine CoinAnimationSystem::SpawnBurst(Vec2 startPos, int n) {
    for (int i = 0; i < n; ++i) {
        CoinFX fx = GetCoin();
        if (eng::RectTransform* rt = fx.rt.get()) rt->object().setActive(true);
        place(fx, startPos, 0.3f);
        // A reused coin ended its last flight faded to nothing.
        if (eng::Image* img = fx.img.get()) SetAlpha(*img, 1.0f);
        fx.frameTimer = 0.0f;
        fx.frameIndex = 0;
        ResetFrameSprite(fx);
        const Vec2 spread = random().insideUnitCircle() * spreadRadius;
        ++_flying;
        // The routine gets its own copy of fx, which it returns to the pool when done.
        startRoutine(AnimateCoin(fx, startPos, spread));
        co_await eng::WaitSeconds{spawnDelay};
    }
}

eng::Routine CoinAnimationSystem::AnimateCoin(CoinFX fx, Vec2 S, Vec2 spread) {
    // Rise and flight split flyDuration 30 to 70: 0.255 s and 0.595 s of the default 0.85 s. With
    // a duration of 0 both loops are skipped, so nothing divides by zero.
    const float rise = flyDuration * 0.3f;
    const Vec2 C = S + Vec2{0, 0.6f * launchHeight};
    const Vec2 P = S + spread + Vec2{0, launchHeight};
    float t = 0.0f;
    while (t < rise) {
        t += time().deltaTime;
        const float a = std::clamp(t / rise, 0.0f, 1.0f);
        // Grows from 0.3 to 1.1; the clamp cuts off the overshoot of EaseOutBack. The flight
        // starts at the same 1.1, so there is no jump.
        place(fx, BezierQuad(S, C, P, a), 0.3f + 0.8f * std::clamp(EaseOutBack(a), 0.0f, 1.0f));
        TickFrame(fx);
        co_await eng::NextFrame{};
    }
    const float flight = flyDuration * 0.7f;
    const Vec2 F = fx.rt ? fx.rt->anchoredPosition : P;
    t = 0.0f;
    while (t < flight) {
        t += time().deltaTime;
        const float p = std::clamp(t / flight, 0.0f, 1.0f);
        // Read anew each frame, so the coin still lands on a counter that moves.
        const Vec2 T = GetTargetCanvas();
        place(fx, F + (T - F) * std::clamp(EaseInOutQuart(p), 0.0f, 1.0f),
              1.1f - 0.8f * std::clamp(p * p * p, 0.0f, 1.0f));
        // Fades over the last fifth of the flight: p = 0.9 gives alpha 0.5.
        if (p > 0.8f)
            if (eng::Image* img = fx.img.get())
                SetAlpha(*img, 1.0f - std::clamp((p - 0.8f) / 0.2f, 0.0f, 1.0f));
        TickFrame(fx);
        co_await eng::NextFrame{};
    }
    // One pulse at a time: a second would take the swollen scale as its resting scale and leave
    // the counter enlarged.
    if (!_isPulsing) startRoutine(PulseTarget());
    --_flying;
    if (eng::RectTransform* rt = fx.rt.get()) {
        rt->object().setActive(false);
        _pool.push_back(fx);
    }
}

eng::Routine CoinAnimationSystem::PulseTarget() {
    eng::RectTransform* target = coinTargetUI.get();
    if (!target) co_return;
    _isPulsing = true;
    const eng::Vec3 s0 = target->localScale();
    float t = 0.0f;
    while (t < 0.2f) {
        t += time().deltaTime;
        // Fetched again after each wait, since the counter may vanish meanwhile. Half a sine wave
        // swells it by 8% at 0.1 s and back.
        if (eng::RectTransform* rt = coinTargetUI.get())
            rt->setLocalScale(s0 * (1.0f + 0.08f * std::sin(eng::kPi * std::clamp(t / 0.2f, 0.0f, 1.0f))));
        co_await eng::NextFrame{};
    }
    if (eng::RectTransform* rt = coinTargetUI.get()) rt->setLocalScale(s0);
    _isPulsing = false;
}

void CoinAnimationSystem::TickFrame(CoinFX& fx) {
    if (coinFrames.empty()) return;
    fx.frameTimer += time().deltaTime;
    const float period = 1.0f / std::max(frameRate, 1.0f);
    if (fx.frameTimer < period) return;
    // Keeps the remainder so the rate doesn't drift; a call advances one picture at most.
    fx.frameTimer -= period;
    fx.frameIndex = (fx.frameIndex + 1) % static_cast<int>(coinFrames.size());
    if (eng::Image* img = fx.img.get())
        img->setPicture(coinFrames[static_cast<size_t>(fx.frameIndex)].texture,
                        coinFrames[static_cast<size_t>(fx.frameIndex)].uv);
}

void CoinAnimationSystem::ResetFrameSprite(CoinFX& fx) {
    if (coinFrames.empty()) return;
    if (eng::Image* img = fx.img.get()) img->setPicture(coinFrames[0].texture, coinFrames[0].uv);
}

Vec2 CoinAnimationSystem::GetTargetCanvas() const {
    eng::RectTransform* target = coinTargetUI.get();
    eng::Canvas* c = canvas.get();
    // Without a target, coins fly to the canvas centre.
    if (!target || !c) return {0, 0};
    return c->screenToCanvas(target->worldPosition());
}

void CoinAnimationSystem::SetAlpha(eng::Image& img, float a) { img.color.a = a; }

// Runs from 0 to 1 but passes 1 on the way: t = 0.5 gives about 1.088.
float CoinAnimationSystem::EaseOutBack(float t) {
    const float u = t - 1.0f;
    return 1.0f + 2.70158f * u * u * u + 1.70158f * u * u;
}
float CoinAnimationSystem::EaseInCubic(float t) { return t * t * t; }
// Both halves give 0.5 at t = 0.5, so they join without a step.
float CoinAnimationSystem::EaseInOutQuart(float t) {
    if (t < 0.5f) return 8.0f * t * t * t * t;
    const float u = 2.0f - 2.0f * t;
    return 1.0f - u * u * u * u / 2.0f;
}

Vec2 CoinAnimationSystem::BezierQuad(Vec2 p0, Vec2 p1, Vec2 p2, float t) {
    const float u = 1.0f - t;
    return p0 * (u * u) + p1 * (2.0f * t * u) + p2 * (t * t);
}

}  // namespace taxi
