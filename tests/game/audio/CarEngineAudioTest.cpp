// A car's engine sound in a running world, heard through the loopback backend: load timing, what
// the layers sound like, screech, crashes, the horn, and the siren of a chasing police car.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/Wheel.h"
#include "game/audio/CarEngineAudio.h"
#include "game/audio/PoliceChaseAudio.h"
#include "game/audio/PoliceSirenAudio.h"
#include "game/common/PoliceChaseLink.h"
#include "game/player/PlayerOwnedCar.h"
#include "tests/game/audio/AudioSceneFixture.h"

namespace taxi::test {
namespace {

constexpr float kDt = 0.005f;  // fine steps: the load moves 0.04 a frame at full attack

class CarSound : public AudioScene {
protected:
    eng::SceneObject* car = nullptr;
    eng::RigidBody* body = nullptr;
    std::vector<eng::Wheel*> wheels;
    CarEngineAudio* engine = nullptr;
    float speedMs = 0.0f;

    // A car without gravity at the listener, its speed held by the test; sine layers (idle
    // 100 Hz, gas 200 Hz, high revs 300 Hz), a 1 kHz screech and a 0.2 s crash tone.
    void makeCar(bool own) {
        car = world.createObject("Car");
        car->tag = "Car";
        car->addComponent<eng::BoxCollider>()->setSize({1.8f, 1, 4});
        body = car->addComponent<eng::RigidBody>();
        body->setUseGravity(false);
        for (int i = 0; i < 4; ++i)
            wheels.push_back(world.createObject("Wheel", car)->addComponent<eng::Wheel>());
        if (own) car->addComponent<PlayerOwnedCar>();
        engine = car->addComponent<CarEngineAudio>();
        engine->idleClip = sine(100, 1);
        engine->gasClip = sine(200, 1);
        engine->highRevClip = sine(300, 1);
        engine->brakeScreechClip = sine(1000, 1);
        engine->hornClip = sine(440, 0.3f);
        engine->crashClips = {sine(700, 0.2f)};
    }
    void drive(float torque, float brake, float kmh) {
        for (eng::Wheel* w : wheels) {
            w->motorTorque = torque;
            w->brakeTorque = brake;
        }
        speedMs = kmh / 3.6f;
    }
    void frame() {
        body->setVelocity({0, 0, speedMs});
        car->setPosition({});  // stays by the listener
        world.frame(kDt);
    }
    std::vector<float> listen(int frames) {
        audio->loopback()->clearCaptured();
        for (int i = 0; i < frames; ++i) frame();
        return audio->loopback()->captured();
    }
    void hit(eng::SceneObject& other, float impact) {
        eng::Collision c;
        c.collider = other.getComponent<eng::Collider>();
        c.relativeVelocity = {impact, 0, 0};
        engine->onCollisionBegin(c);
    }
};

TEST_F(CarSound, LoadRisesToFullThrottleIn150msAndFallsIn120msWhenBraking) {
    makeCar(false);
    listen(1);
    drive(1000, 0, 0);
    int frames = 0;
    while (engine->engineLoad() < 1.2f && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_NEAR(frames * kDt, 0.15f, kDt + 1e-4f);
    // Heard: gas at 0.8 x 0.8 and high revs at 0.8 x 0.2, both pitched up to 1.15.
    std::vector<float> full = listen(20);
    EXPECT_NEAR(rms(full, 2400), std::hypot(sineRms(0.5f * 0.64f), sineRms(0.5f * 0.16f)), 0.004f);
    EXPECT_FLOAT_EQ(engine->gasSource()->pitch, 1.15f);

    drive(0, 1500, 0);
    frames = 0;
    while (engine->engineLoad() > 0.0f && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_NEAR(frames * kDt, 0.12f, kDt + 1e-4f);
    // Idle only, held down to 40 % while the brake is on: 0.8 x 0.4 x 0.35.
    std::vector<float> braked = listen(40);
    EXPECT_NEAR(engine->engineVolumeFactor(), 0.4f, 1e-5f);
    EXPECT_NEAR(rms(braked, 4800), sineRms(0.5f * 0.112f), 0.002f);
}

TEST_F(CarSound, ScreechOnlyWhileBrakingAbove3Kmh) {
    struct Case {
        float kmh;
        bool braking;
        float screech;  // after 0.075 s
    };
    const Case cases[] = {
        {2, true, 0}, {3, true, 0}, {3.5f, true, 0.9f}, {20, true, 0.9f}, {20, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kmh << " km/h, braking " << c.braking);
        wheels.clear();
        if (car) world.destroyImmediate(car);
        makeCar(false);
        listen(1);
        drive(0, c.braking ? 800 : 0, c.kmh);
        listen(14);
        if (c.screech > 0) {
            EXPECT_LT(engine->screechVolume(), c.screech);  // still rising at 0.07 s
        }
        listen(1);
        EXPECT_NEAR(engine->screechVolume(), c.screech, 1e-4f);
        std::vector<float> held = listen(10);
        // The screech tone itself is heard at its volume (engine idle and gas layers beside it).
        if (c.screech > 0) {
            EXPECT_GT(rms(held, 480), sineRms(0.5f * 0.85f));
        }
    }
}

TEST_F(CarSound, CrashesAreLouderTheHarderTheHitAndNeverTwiceWithinTheCooldown) {
    makeCar(false);
    engine->idleClip = engine->gasClip = engine->highRevClip = engine->brakeScreechClip = nullptr;
    eng::SceneObject* other = world.createObject("Other");
    other->tag = "Car";
    other->addComponent<eng::BoxCollider>();
    eng::SceneObject* wall = world.createObject("Wall");
    wall->addComponent<eng::BoxCollider>();
    listen(2);
    struct Case {
        float impact, volume;
    };
    const Case cases[] = {{2, 0}, {2.5f, 0.4f}, {8.25f, 0.7f}, {14, 1}, {30, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.impact);
        listen(100);  // past the cooldown and the last crash
        hit(*other, c.impact);
        std::vector<float> s = listen(30);
        EXPECT_NEAR(rms(s, 480, static_cast<size_t>(0.12f * kRate)), sineRms(0.5f) * c.volume, 0.01f);
    }
    listen(100);
    hit(*wall, 14);  // not a car
    EXPECT_LT(rms(listen(20)), 0.001f);
    hit(*other, 14);
    listen(60);  // 0.3 s: still cooling down
    hit(*other, 14);
    std::vector<float> second = listen(30);
    EXPECT_LT(rms(second), 0.001f);
}

TEST_F(CarSound, OnlyTheOwnCarHasAHornAndItSoundsOnH) {
    makeCar(false);
    listen(2);
    EXPECT_EQ(engine->hornSource(), nullptr);
    input().pressKey(eng::Key::H);
    EXPECT_LT(rms(listen(10), 480), 0.2f);  // idle only

    input().releaseKey(eng::Key::H);
    wheels.clear();
    world.destroyImmediate(car);
    makeCar(true);
    listen(2);
    ASSERT_NE(engine->hornSource(), nullptr);
    EXPECT_FALSE(engine->hornSource()->isPlaying());
    input().tapKey(eng::Key::H);
    std::vector<float> honk = listen(20);
    EXPECT_TRUE(engine->hornSource()->isPlaying());
    EXPECT_GT(rms(honk, 960), sineRms(0.5f) * 0.9f);  // the horn at full volume over the idle
}

// A driver whose chase the test switches.
class FakeChase : public eng::Behaviour, public PoliceChaseLink {
public:
    bool chasing = false;
    bool IsChasing() const override { return chasing; }
};

TEST_F(AudioScene, TheSirenFadesInForAChaseAndOutIn280msAfterIt) {
    eng::SceneObject* police = world.createObject("Police");
    auto* driver = police->addComponent<FakeChase>();
    auto* siren = police->addComponent<PoliceSirenAudio>();
    siren->sirenClip = sine(800, 1);
    const float dt = 0.005f;
    heard(2, dt);
    EXPECT_EQ(siren->volume(), 0.0f);
    EXPECT_LT(rms(heard(10, dt)), 0.001f);
    driver->chasing = true;
    heard(60, dt);
    EXPECT_FLOAT_EQ(siren->volume(), 0.85f);
    EXPECT_NEAR(rms(heard(10, dt), 240), sineRms(0.5f * 0.85f), 0.005f);
    driver->chasing = false;
    int frames = 0;
    while (siren->volume() > 0.0f && frames < 200) {
        world.frame(dt);
        ++frames;
    }
    EXPECT_NEAR(frames * dt, 0.85f / 3.0f, dt + 1e-4f);  // about 0.28 s
    EXPECT_LT(rms(heard(10, dt), 240), 0.001f);
    EXPECT_TRUE(siren->source()->isPlaying());  // keeps running silently for the next chase
}

}  // namespace
}  // namespace taxi::test

namespace taxi::test {
namespace {

class ChaseSound : public AudioScene {
protected:
    eng::SceneObject* police = nullptr;
    eng::SceneObject* player = nullptr;
    FakeChase* driver = nullptr;
    PoliceChaseAudio* chase = nullptr;

    void SetUp() override {
        AudioScene::SetUp();
        player = world.createObject("Player");
        player->tag = "Player";
        police = world.createObject("Police");
        driver = police->addComponent<FakeChase>();
        chase = police->addComponent<PoliceChaseAudio>();
        chase->sirenNearClip = sine(800, 1);
        chase->sirenFarClip = sine(600, 1);
        chase->chaseVoiceLines = {sine(300, 0.5f)};
        world.frame(0.02f);
    }
};

TEST_F(ChaseSound, NearAndFarSirensCrossFadeWithTheDistanceToThePlayer) {
    struct Case {
        bool chasing;
        float distance;  // horizontal; a height difference does not count
        float nearVolume, farVolume;
    };
    const Case cases[] = {
        {true, 10, 1, 0},           // inside 15 m: near only
        {true, 37.5f, 0.5f, 0.5f},  // half way between 15 and 60 m
        {true, 90, 0, 1},           // beyond 60 m: far only
        {false, 10, 0, 0},          // no chase, no siren
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m, chasing " << c.chasing);
        driver->chasing = c.chasing;
        player->setPosition({c.distance, 30, 0});
        for (int i = 0; i < 25; ++i) world.frame(0.02f);  // 0.5 s: the fade (5 a second) is done
        EXPECT_NEAR(chase->nearSource()->volume, c.nearVolume, 1e-4f);
        EXPECT_NEAR(chase->farSource()->volume, c.farVolume, 1e-4f);
    }
}

TEST_F(ChaseSound, TheCrewShoutsOnlyInAChaseWithThePlayerClose) {
    driver->chasing = true;
    player->setPosition({40, 0, 0});  // too far: the wait stands still
    const float wait = chase->voiceLineTimer();
    for (int i = 0; i < 50; ++i) world.frame(0.02f);
    EXPECT_FLOAT_EQ(chase->voiceLineTimer(), wait);
    player->setPosition({20, 0, 0});
    ASSERT_TRUE(framesUntil([&] { return chase->voiceSource()->isPlaying(); }, 800));
    EXPECT_GE(chase->voiceLineTimer(), 6.0f - 0.02f);  // a new wait from 6..14 s
    driver->chasing = false;
    world.frame(0.02f);
    const float a = chase->voiceLineTimer();
    world.frame(0.02f);
    EXPECT_NE(chase->voiceLineTimer(), a);  // outside a chase a new wait is drawn every frame
}

}  // namespace
}  // namespace taxi::test
