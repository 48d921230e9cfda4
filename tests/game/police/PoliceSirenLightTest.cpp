// The siren lights follow the police driver's state: blue and red in turn every 0.18 s while
// chasing, dark otherwise.
#include <gtest/gtest.h>

#include "engine/core/MathUtil.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "game/police/PoliceCarAI.h"
#include "game/police/PoliceSirenLight.h"

namespace taxi::test {
namespace {

struct SirenRig {
    eng::World& w;
    eng::SceneObject* car;
    PoliceCarAI* ai;
    PoliceSirenLight* siren;
    eng::MeshRenderer* blue;
    eng::Light* red;

    explicit SirenRig(eng::World& world, bool withDriver) : w(world) {
        car = w.createObject("Car");
        // A driver without waypoints switches itself off but keeps its state for the lights.
        ai = withDriver ? car->addComponent<PoliceCarAI>() : nullptr;
        eng::SceneObject* bar = w.createObject("LightBar", car);
        eng::SceneObject* b = w.createObject("BlueLight", bar);
        blue = b->addComponent<eng::MeshRenderer>(eng::makeMesh(eng::Mesh::box({0.5f, 0.1f, 0.2f})),
                                                  eng::makeMaterial(eng::Color::white()));
        // Only the red point light: the missing parts are skipped.
        red = w.createObject("RedLamp", bar)->addComponent<eng::Light>(eng::LightType::Point);
        siren = bar->addComponent<PoliceSirenLight>();
        siren->blueLightRenderer = blue;
        siren->redLight = red;
        siren->barTransform = bar;
    }
};

TEST(PoliceSirenLight, FlashesBlueThenRedEveryPointThirtySixSecondsWhileChasing) {
    eng::World w;
    SirenRig r(w, true);
    w.frame(0.01f);
    EXPECT_FALSE(r.siren->IsActive());
    EXPECT_FALSE(r.red->enabled());
    r.ai->state = PoliceCarAI::PoliceState::Chase;
    // Sampled in 10 ms frames, mid-phase: blue 0-0.13, dark to 0.18, red to 0.31, dark to 0.36,
    // then again from blue.
    struct Sample {
        float t;
        bool blue, red;
    };
    const Sample samples[] = {{0.005f, true, false}, {0.07f, true, false},   {0.165f, false, false},
                              {0.25f, false, true},  {0.345f, false, false}, {0.43f, true, false},
                              {0.61f, false, true}};
    float t = 0.0f;
    for (const Sample& s : samples) {
        while (t < s.t) {
            w.frame(0.01f);
            t += 0.01f;
        }
        EXPECT_EQ(r.siren->blueLit(), s.blue) << t;
        EXPECT_EQ(r.siren->redLit(), s.red) << t;
        EXPECT_EQ(r.red->enabled(), s.red) << t;
        EXPECT_EQ(r.blue->material().emission == r.siren->blueEmissionOn, s.blue) << t;
    }
    // The bar turns at 180 degrees a second.
    EXPECT_GT(eng::angleBetween(r.siren->barTransform->forward(), eng::Vec3::forward()), 60.0f);
    // Out of the chase: dark at once, and the next chase starts blue.
    r.ai->state = PoliceCarAI::PoliceState::ReturnToRoad;
    w.frame(0.01f);
    EXPECT_FALSE(r.siren->blueLit() || r.siren->redLit() || r.red->enabled());
    EXPECT_EQ(r.blue->material().emission, r.siren->emissionOff);
    r.ai->state = PoliceCarAI::PoliceState::Chase;
    w.frame(0.01f);
    EXPECT_TRUE(r.siren->blueLit());
}

TEST(PoliceSirenLight, WithoutAPoliceDriverNeverLights) {
    eng::World w;
    SirenRig r(w, false);
    for (int i = 0; i < 50; ++i) w.frame(0.01f);
    EXPECT_FALSE(r.siren->IsActive());
    EXPECT_FALSE(r.red->enabled());
    EXPECT_EQ(r.blue->material().emission, r.siren->emissionOff);
}

}  // namespace
}  // namespace taxi::test
