// The scene's coin-flight effect: a burst of small spinning coin images that pop up from a point of
// the interface, arc upwards with a spread, then fly into the coin counter, shrinking and fading,
// while the counter pulses as they arrive. Coins are pooled and never destroyed.
//   if (auto* c = CoinAnimationSystem::Instance.get()) c->Play({0, 0}, 5);
// Positions are in the canvas's own units with the origin at its centre.
#pragma once

#include <deque>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"

namespace eng {
class Canvas;
class RectTransform;
class SceneObject;
}  // namespace eng

namespace taxi {

class CoinAnimationSystem : public eng::Behaviour {
public:
    static inline eng::Ref<CoinAnimationSystem> Instance;

    // --- designer settings ---
    eng::Ref<eng::RectTransform> coinTargetUI;
    eng::Ref<eng::Canvas> canvas;
    std::vector<eng::Picture> coinFrames;
    float frameRate = 10.0f;  // frames per second
    int coinCount = 7;
    float spawnDelay = 0.07f;
    float flyDuration = 0.85f;
    float launchHeight = 130.0f;
    float spreadRadius = 65.0f;
    float coinSize = 52.0f;
    eng::Color coinColor{1, 0.88f, 0.1f, 1};

    struct CoinFX {
        eng::Ref<eng::RectTransform> rt;
        eng::Ref<eng::Image> img;
        float frameTimer = 0.0f;
        int frameIndex = 0;
    };

    void Play(eng::Vec2 startCanvasPos, int count);

    int poolSize() const { return static_cast<int>(_pool.size()); }
    int coinsCreated() const { return _created; }
    int flying() const { return _flying; }
    bool pulsing() const { return _isPulsing; }
    eng::SceneObject* poolParent() const { return _poolParent.get(); }

    static float EaseOutBack(float t);
    static float EaseInCubic(float t);
    static float EaseInOutQuart(float t);
    static eng::Vec2 BezierQuad(eng::Vec2 p0, eng::Vec2 p1, eng::Vec2 p2, float t);

    void onCreate() override;
    void onFirstFrame() override;
    void onDestroy() override;

private:
    bool setUp();
    CoinFX CreateCoinFX();
    CoinFX GetCoin();
    eng::Routine SpawnBurst(eng::Vec2 startPos, int count);
    eng::Routine AnimateCoin(CoinFX fx, eng::Vec2 startPos, eng::Vec2 spread);
    eng::Routine PulseTarget();
    void TickFrame(CoinFX& fx);
    void ResetFrameSprite(CoinFX& fx);
    eng::Vec2 GetTargetCanvas() const;
    static void SetAlpha(eng::Image& img, float a);
    static void place(CoinFX& fx, eng::Vec2 pos, float scale);

    std::deque<CoinFX> _pool;
    eng::Ref<eng::SceneObject> _poolParent;
    eng::Ref<eng::RectTransform> _canvasRect;
    bool _isPulsing = false;
    int _created = 0;
    int _flying = 0;
};

}  // namespace taxi
