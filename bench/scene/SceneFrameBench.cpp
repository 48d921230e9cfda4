// Frame loop cost of the scene layer: a frame with 5,000 objects and 2,000 behaviours that each run
// a routine, spawn and despawn churn, a mass destruction, timed destruction and a scene unload. Prints
// milliseconds.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/World.h"

using namespace eng;

namespace {
// Measures the scene layer under five loads: steady frames, constant replacement, mass
// destruction, delayed destruction and a scene change. Ticker is the load itself: it counts its
// callbacks and runs one endless routine, either on a timer or on each frame. Each case in main
// has its own World, so objects from one don't slow the next. Where Tickers are used, an untimed
// frame runs first to keep start-up work out of the figures.
struct Ticker : Behaviour {
    int frames = 0, steps = 0, wakes = 0;
    float period = 0.5f;
    void onFrame() override { ++frames; }
    void onPhysicsStep() override { ++steps; }
    Routine pulse() {
        while (true) {
            // period is read again on each pass, so a change made after the routine starts counts
            // from the next wait.
            co_await WaitSeconds{period};
            ++wakes;
        }
    }
    Routine everyFrame() {
        while (true) {
            co_await NextFrame{};
            ++wakes;
        }
    }
    void onCreate() override {
        // Splitting by odd and even ids mixes both kinds of waiting in one world.
        if (instanceId() % 2)
            startRoutine(pulse());
        else
            startRoutine(everyFrame());
    }
};

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// 1,000 roots of 5 objects each; 2 of every 5 objects carry a Ticker (2,000 behaviours).
std::vector<SceneObject*> populate(World& w, int roots) {
    std::vector<SceneObject*> out;
    for (int r = 0; r < roots; ++r) {
        SceneObject* root = w.createObject("car" + std::to_string(r));
        // Periods run from 0.1 to 0.149 s (r = 7 gives 0.107), so the timers don't all wake in the
        // same frame. The wheel's Ticker keeps 0.5.
        root->addComponent<Ticker>()->period = 0.1f + 0.001f * static_cast<float>(r % 50);
        SceneObject* body = w.createObject("body", root);
        w.createObject("wheel", body)->addComponent<Ticker>();
        w.createObject("wheel", body);
        w.createObject("light", root);
        out.push_back(root);
    }
    return out;
}
}  // namespace

int main() {
    const int kFrames = 200;
    {
        World w;
        populate(w, 1000);
        w.frame(0.04f);
        double t0 = nowMs();
        for (int i = 0; i < kFrames; ++i) w.frame(0.04f);  // two physics steps a frame
        double t1 = nowMs();
        std::printf("steady frame: 5000 objects, 2000 behaviours, %d routines: %.3f ms/frame\n",
                    w.routineCount(), (t1 - t0) / kFrames);
    }
    {
        World w;
        std::vector<SceneObject*> live = populate(w, 1000);
        SceneObject* tmpl = w.createObject("template");
        tmpl->addComponent<Ticker>();
        w.createObject("body", tmpl)->addComponent<Ticker>();
        tmpl->markAsTemplate();
        w.frame(0.04f);
        std::vector<Ref<SceneObject>> pool(live.begin(), live.end());
        size_t next = 0;
        double t0 = nowMs();
        for (int i = 0; i < kFrames; ++i) {
            for (int k = 0; k < 50; ++k) {
                // Walks the pool in a circle. At 50 a frame the 1000 original roots are replaced
                // after 20 frames; from then on the destroyed objects are clones, which have two
                // objects instead of five.
                Ref<SceneObject>& slot = pool[next++ % pool.size()];
                w.destroy(slot.get());
                slot = Ref<SceneObject>(w.instantiate(*tmpl));
            }
            w.frame(0.04f);
        }
        double t1 = nowMs();
        std::printf("churn frame: 50 despawned and 50 cloned a frame: %.3f ms/frame\n", (t1 - t0) / kFrames);
    }
    {
        World w;
        std::vector<SceneObject*> roots = populate(w, 1000);
        w.frame(0.04f);
        double t0 = nowMs();
        for (SceneObject* r : roots) w.destroy(r);
        // Timed together with the destroy calls, so removal work left for the frame is counted
        // too.
        w.frame(0.04f);
        double t1 = nowMs();
        std::printf("mass destruction: 1000 roots (5000 objects) in one frame: %.3f ms\n", t1 - t0);
    }
    {
        World w;
        // Delays run from 0.04 to 4 s in 100 steps with 50 objects each: i = 250 gives 51 * 0.04 =
        // 2.04 s.
        for (int i = 0; i < 5000; ++i)
            w.destroy(w.createObject("spark"), 0.04f * static_cast<float>(1 + i % 100));
        double t0 = nowMs();
        int frames = 0;
        // The limit of 1000 frames ends the loop even if some object is not removed.
        while (!w.activeScene().objects().empty() && frames < 1000) {
            w.frame(0.04f);
            ++frames;
        }
        double t1 = nowMs();
        std::printf("timed destruction: 5000 objects over %d frames: %.3f ms/frame\n", frames,
                    (t1 - t0) / frames);
    }
    {
        // The new scene's builder does nothing, so the time of loadScene is mainly that of
        // clearing the old one. The name must be registered before it is loaded.
        World::registerScene("BenchEmpty", [](Scene&) {});
        World w;
        for (int r = 0; r < 5000; ++r) w.createObject("prop" + std::to_string(r))->addComponent<Ticker>();
        w.frame(0.04f);
        double t0 = nowMs();
        w.loadScene("BenchEmpty");
        double t1 = nowMs();
        std::printf("scene unload: 5000 roots with a behaviour and a routine each: %.3f ms\n", t1 - t0);
    }
    return 0;
}
