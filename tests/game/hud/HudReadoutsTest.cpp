// The city's read-outs: minimap markers that follow their objects on a map turning with the view,
// the speedometer's number, the frame counter's line and the notice of a failed save.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/FaultyFileSystem.h"
#include "engine/platform/MemoryFileSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/common/InstallContext.h"
#include "game/hud/FrameCounter.h"
#include "game/hud/HudReadouts.h"
#include "game/hud/Minimap.h"
#include "game/hud/MinimapMarker.h"
#include "game/hud/SaveFailureNotice.h"
#include "game/hud/Speedometer.h"
#include "game/progress/GameData.h"
#include "game/progress/SaveManager.h"
#include "tests/support/TempFolder.h"

namespace taxi {
namespace {

using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

class Hud : public ::testing::Test {
protected:
    eng::World world;
    InstallContext ctx{world.activeScene()};
    SceneObject* player = nullptr;

    void SetUp() override {
        world.system<eng::UiSystem>().setScreenSize({1920, 1080});
        SceneObject* canvas = world.createObject("Canvas");
        canvas->addComponent<eng::Canvas>()->referenceResolution = {1920, 1080};
        ctx.hudCanvas = canvas;
        player = world.createObject("Player");
        ctx.player = player;
        ctx.camera = player;  // the map turns with the player's heading here
    }
    void frame() { world.frame(0.02f); }
};

TEST_F(Hud, MinimapMarkersFollowTheirObjectsOnATurningMap) {
    Minimap* map = addMinimap(ctx, {});
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Minimap::Instance.get(), map);
    EXPECT_TRUE(map->hasMarker(player));
    const float unitsPerMetre = 150.0f / map->worldRadius;  // disc radius 150 units

    // Up on the map is where the view looks; right is its right.
    struct Case {
        float heading;  // of the player (and the view)
        Vec3 object;
        Vec2 expected;  // map units from the centre
    } cases[] = {
        {0, {0, 0, 50}, {0, 50}},   {0, {50, 0, 0}, {50, 0}},    {90, {50, 0, 0}, {0, 50}},
        {90, {0, 0, 50}, {-50, 0}}, {180, {0, 0, 50}, {0, -50}}, {-90, {0, 0, -20}, {-20, 0}},
    };
    for (const Case& c : cases) {
        player->setRotation(eng::Quat::euler(0, c.heading, 0));
        Vec2 p = map->MapPoint(c.object);
        EXPECT_NEAR(p.x, c.expected.x * unitsPerMetre, 0.05f) << c.heading;
        EXPECT_NEAR(p.y, c.expected.y * unitsPerMetre, 0.05f) << c.heading;
    }
    player->setRotation(eng::Quat::identity());

    SceneObject* passenger = world.createObject("Passenger");
    SceneObject* police = world.createObject("Police");
    map->addMarker(passenger, {0, 1, 0, 1}, Minimap::Kind::Passenger);
    map->addMarker(passenger, {0, 0, 1, 1}, Minimap::Kind::Destination);  // changes the one marker
    map->addMarker(police, {1, 0, 0, 1}, Minimap::Kind::Police);
    EXPECT_EQ(map->markerCount(), 3);
    // Far away: where the player is headed stays on the rim, the police car leaves the map.
    passenger->setPosition({0, 0, 500});
    police->setPosition({500, 0, 0});
    frame();
    SceneObject* layer = map->markerLayer.get();
    ASSERT_NE(layer, nullptr);
    int shown = 0;
    for (SceneObject* dot : layer->children()) {
        if (!dot->activeSelf()) continue;
        ++shown;
        Vec2 at = dot->getComponent<eng::RectTransform>()->anchoredPosition;
        if (at.length() > 1.0f) {
            EXPECT_NEAR(at.y, 150.0f - map->markerSize * 0.5f, 0.1f);
        }
    }
    EXPECT_EQ(shown, 2);  // the player and the pinned destination

    map->removeMarker(police);
    EXPECT_FALSE(map->hasMarker(police));
    world.destroy(passenger);
    frame();
    frame();
    EXPECT_EQ(map->markerCount(), 1);  // a destroyed object takes its marker with it
}

// A template's marker: each live copy shows from its first frame, even when made before the map,
// leaves the map while deactivated or disabled, comes back with it, and goes with a destroyed copy.
TEST_F(Hud, MinimapMarkerShowsEachLiveCopyOfATemplate) {
    SceneObject* tpl = world.createObject("PoliceCar");
    auto* own = tpl->addComponent<MinimapMarker>();
    own->kind = Minimap::Kind::Police;
    tpl->markAsTemplate();
    SceneObject* early = world.instantiate(*tpl, {5, 0, 5}, eng::Quat::identity());
    Minimap* map = addMinimap(ctx, {});
    ASSERT_NE(map, nullptr);
    frame();
    EXPECT_TRUE(map->hasMarker(early));
    EXPECT_FALSE(map->hasMarker(tpl));
    SceneObject* late = world.instantiate(*tpl, {-5, 0, 5}, eng::Quat::identity());
    EXPECT_TRUE(map->hasMarker(late));
    EXPECT_EQ(map->markerCount(), 3);  // with the player's own

    early->setActive(false);
    EXPECT_FALSE(map->hasMarker(early));
    early->setActive(true);
    EXPECT_TRUE(map->hasMarker(early));
    late->getComponent<MinimapMarker>()->setEnabled(false);
    EXPECT_FALSE(map->hasMarker(late));
    world.destroy(early);
    frame();
    EXPECT_FALSE(map->hasMarker(early));
    EXPECT_EQ(map->markerCount(), 1);
}

TEST(Speedometer, ShowsWholeKilometresPerHour) {
    struct Case {
        float kmh;
        int shown;
    } cases[] = {{0, 0},      {-3, 0},       {12.4f, 12}, {12.5f, 12},
                 {13.5f, 14}, {179.6f, 180}, {5000, 999}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) EXPECT_EQ(Speedometer::DisplayedKmh(c.kmh), c.shown) << c.kmh;
}

TEST(FrameCounter, LineGivesFrameTimeAndRate) {
    EXPECT_EQ(FrameCounter::Line(1234, 1.0f / 60.0f), "frame 1234  16.7 ms  60 fps");
    EXPECT_EQ(FrameCounter::Line(0, 0.0f), "frame 0  0.0 ms  0 fps");
}

TEST_F(Hud, AFailedSaveShowsTheNoticeForAFewSeconds) {
    testutil::TempFolder dir;
    eng::DataFolder::set(dir.path());
    auto* store = world.createObject("SaveManager")->addComponent<SaveManager>();
    SaveFailureNotice* notice = addSaveFailureNotice(ctx);
    ASSERT_NE(notice, nullptr);
    frame();
    EXPECT_FALSE(notice->panel.get()->activeSelf());
    eng::MemoryFileSystem mem;
    eng::FaultyFileSystem faulty(mem);
    faulty.failFrom(1, "No space left on device");
    store->fileSystem = &faulty;
    GameData d;
    eng::LogCapture log;
    EXPECT_FALSE(store->Save(&d));
    EXPECT_TRUE(notice->panel.get()->activeSelf());
    for (int i = 0; i < 250; ++i) frame();  // 5 s
    EXPECT_FALSE(notice->panel.get()->activeSelf());
    store->fileSystem = nullptr;
    eng::DataFolder::reset();
}

}  // namespace
}  // namespace taxi
