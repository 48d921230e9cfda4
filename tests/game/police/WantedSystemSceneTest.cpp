// The wanted system in a small scene: crimes, police spawning and the chase, the hide countdown,
// escape and release, arrest, the garage safe zone.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/police/GarageSafeZone.h"
#include "tests/game/police/PoliceTestScene.h"

namespace taxi::test {
namespace {

using eng::Vec3;

// Crimes, chases, escapes and arrests are played through a live world, and the wanted level, cars,
// screen elements and player data are checked along the way. Each test needs install() first:
// until then wanted is null and the police template has no driver. Changes to the template driver
// come after install() but before the first wanted level, so that the cars spawned from it carry
// them. Level changes show at once, while spawning, sight and the timers need frames, which run
// and runUntil supply.
class WantedScene : public PoliceScene {};

// The signal raises the level and shows the wanted UI before any frame has run; the car itself
// appears only once a frame is stepped.
TEST_F(WantedScene, TheftGivesOneStarAndAPoliceCarThatChasesAndClosesIn) {
    install();
    eng::LogCapture log;
    signals().carStolen.invoke(nullptr);
    EXPECT_EQ(wanted->wantedLevel, 1);
    EXPECT_TRUE(log.contains("Wanted: 0 -> 1"));
    EXPECT_TRUE(wanted->wantedUI->activeSelf());
    run(0.02f);
    ASSERT_EQ(wanted->GetActivePoliceCount(), 1);
    EXPECT_TRUE(log.contains("Police spawned | Active: 1/3"));
    PoliceCarAI* car = police()[0];
    EXPECT_EQ(car->object().name, "Police_0");
    const float start = Vec3::distance(car->object().position(), player->position());
    EXPECT_GE(start, 30.0f);
    run(0.5f);
    EXPECT_EQ(car->GetState(), PoliceCarAI::PoliceState::Chase);
    EXPECT_FALSE(car->chaseRoute.empty());
    EXPECT_EQ(car->chaseRoute.back(), car->playerGoalNode);
    EXPECT_EQ(car->debugState.rfind("CHASE | GoalNode", 0), 0u) << car->debugState;
    // It drives up to the player and holds it in its arrest zone.
    float t = runUntil(40.0f, [&] { return car->IsPlayerInsideArrestZone(); });
    // runUntil gives -1 when the time runs out, so a positive value means the player was reached,
    // and the message tells how far the car still had to go.
    EXPECT_GT(t, 0.0f) << "still " << Vec3::distance(car->object().position(), player->position())
                       << " m away";
    // One star still means one car on arrival, although the spawn log gives a limit of 3.
    EXPECT_EQ(wanted->GetActivePoliceCount(), 1);
}

TEST_F(WantedScene, LevelThreeSpawnsThreeCarsAtLeastFiveSecondsApart) {
    install();
    // An arrest would set the level to 0 and remove the cars, cutting the spawn sequence short, so
    // the hold time is put out of reach.
    templateDriver().arrestHoldTime = 1e6f;  // the first car reaches the player long before the end
    std::vector<float> spawnedAt;
    int seen = 0;
    wanted->AddWanted(3);
    // The predicate never holds, so this runs the full 25 s and serves as a probe after the steps.
    // Two cars appearing together would leave a single entry, so the size check below also proves
    // that they come one by one.
    runUntil(25.0f, [&] {
        if (wanted->GetActivePoliceCount() > seen) {
            seen = wanted->GetActivePoliceCount();
            spawnedAt.push_back(world.clock().time);
        }
        return false;
    });
    ASSERT_EQ(spawnedAt.size(), 3u);
    EXPECT_LT(spawnedAt[0], 0.1f);  // the first at once
    // Spawn times are read at whole frames, so a true gap of 5 s may measure slightly short; the
    // 0.021 s allows for that.
    EXPECT_GE(spawnedAt[1] - spawnedAt[0], 5.0f - 0.021f);
    EXPECT_GE(spawnedAt[2] - spawnedAt[1], 5.0f - 0.021f);
    // The total equals the active count, so no car was lost and replaced on the way.
    EXPECT_EQ(wanted->_totalSpawnedCount, 3);
    // The star cap: more crimes bring no fourth car.
    wanted->AddWanted(3);
    EXPECT_EQ(wanted->wantedLevel, 5);
    // Six seconds outlast the five-second spawn gap, so a fourth car would have had time to
    // appear.
    run(6.0f);
    EXPECT_EQ(wanted->GetActivePoliceCount(), 3);
}

TEST_F(WantedScene, LevelChangesClampAndRepeatsAreSilent) {
    install();
    int events = 0, signalled = 0;
    wanted->OnWantedLevelChanged.add([&](int) { ++events; });
    signals().wantedLevelChanged.add([&](int) { ++signalled; });
    // 0 to 4 is the first change, and 4 + 3 = 7, held at 5, is the second. Setting 5 again changes
    // nothing, hence two events on both channels and an empty log.
    wanted->SetWantedLevel(4);
    wanted->AddWanted(3);
    EXPECT_EQ(wanted->wantedLevel, 5);
    eng::LogCapture log;
    wanted->SetWantedLevel(5);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(events, 2);
    EXPECT_EQ(signalled, 2);
    wanted->SetWantedLevel(-1);
    EXPECT_EQ(wanted->wantedLevel, 0);
    // Stars: lit up to the level.
    wanted->SetWantedLevel(2);
    // The images count from 0: at level 2, index 1 is the second star and lit, index 2 the third
    // and dark.
    EXPECT_EQ(wanted->starImages[1]->color, wanted->starActiveColor);
    EXPECT_EQ(wanted->starImages[2]->color, wanted->starInactiveColor);
}

// A parked police car 40 m east of the player, looking at it, with a building between them.
class HideCountdown : public PoliceScene {
protected:
    eng::SceneObject* building = nullptr;
    void SetUp() override {
        PoliceScene::SetUp();
        install();
        // Without drive torque the car stays on its spawn point, so sight depends only on what the
        // tests move or remove.
        templateDriver().acceleration = templateDriver().chaseAcceleration = 0.0f;
        eng::SceneObject* spot = world.createObject("Spot");
        spot->setPositionAndRotation({-23.0f, 0.05f, 0.0f}, eng::Quat::euler(0, -90, 0));
        // The car at x = -23 faces west to the player at x = -63. The wall fills x from -48 to -42
        // and z from -10 to 10, across the line between them. It has to stand before the level is
        // set, or the car would see the player in its first frames.
        wanted->policeSpawnPoints = {spot};
        wanted->maxPoliceCount = 1;
        building = wall("Building", {-45.0f, 5.0f, 0.0f}, {6, 10, 20});
        wanted->SetWantedLevel(2);
        run(0.02f);
    }
};

TEST_F(HideCountdown, RunsWhileABuildingBlocksSightAndRefillsOnASighting) {
    ASSERT_EQ(wanted->GetActivePoliceCount(), 1);
    EXPECT_FLOAT_EQ(wanted->GetRequiredHiddenTime(2), 120.0f);
    // Five hidden seconds take the two-star countdown from 120 to 115.
    run(5.0f);
    EXPECT_FALSE(wanted->_playerVisibleToPolice);
    EXPECT_NEAR(wanted->_hiddenCountdown, 115.0f, 0.1f);
    EXPECT_EQ(wanted->escapeTimerText->text, Fa::faConvert("115"));
    // With the wall gone the line of sight is open, and the countdown returns to the full 120
    // instead of holding at 115.
    world.destroy(building);
    run(0.04f);
    EXPECT_TRUE(wanted->_playerVisibleToPolice);
    EXPECT_FLOAT_EQ(wanted->_hiddenCountdown, 120.0f);
    EXPECT_EQ(wanted->escapeTimerText->text, Fa::faConvert("تحت تعقیب پلیس!"));
    // Out of sight again (the player steps behind the car): remembered for 1.2 s, then counting.
    player->setPosition({-10.0f, 0.05f, 0.0f});
    // After 1 s the sighting is still remembered and the countdown stands at 120; after 2 s it has
    // had about 0.8 s to fall.
    run(1.0f);
    EXPECT_FLOAT_EQ(wanted->_hiddenCountdown, 120.0f);
    run(1.0f);
    EXPECT_LT(wanted->_hiddenCountdown, 120.0f);
}

TEST_F(HideCountdown, EscapePaysAndReleasesTheCarsWhichLeaveOnlyFarUnseenAndAfterFourSeconds) {
    // At one second a star, one star clears within the 1.1 s run below; at the former rate it
    // would take far longer.
    wanted->hiddenSecondsPerStar = 1.0f;
    wanted->SetWantedLevel(1);
    // The level is folded in so that a reward which raises the level and lowers currentXP still
    // counts as a gain.
    const int xp = gm->Data->currentXP + gm->Data->playerLevel * 100000;
    const int escapes = gm->Data->policeEscapes;
    int signalled = 0;
    signals().policeEscape.add([&] { ++signalled; });
    eng::LogCapture log;
    run(1.1f);
    EXPECT_TRUE(log.contains("Wanted cleared naturally."));
    EXPECT_EQ(wanted->wantedLevel, 0);
    EXPECT_EQ(gm->Data->policeEscapes, escapes + 1);
    EXPECT_GT(gm->Data->currentXP + gm->Data->playerLevel * 100000, xp);
    EXPECT_EQ(signalled, 1);
    ASSERT_EQ(wanted->GetActivePoliceCount(), 1);
    PoliceCarAI* car = police()[0];
    EXPECT_TRUE(car->IsReleasedFromWanted());
    EXPECT_TRUE(wanted->_releaseMode);

    // 200 m away at once: stays until it has driven 4 s.
    car->rb->teleport({-63.0f, 0.05f, 200.0f}, eng::Quat::identity());
    // The car has been released for only about 2.1 s here, and there is no camera yet, so the
    // release time is what keeps it.
    run(2.0f);
    EXPECT_EQ(wanted->GetActivePoliceCount(), 1);
    // In view of the camera it stays too.
    eng::SceneObject* camObj = world.createObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->addComponent<eng::Camera>();
    camObj->setPosition(player->position() + Vec3{0, 2, 0});
    camObj->lookAt(car->object().position());
    // The release time now passes 4 s, to about 5.1 s, and the distance is ample, so only the
    // camera's view still holds the car.
    run(3.0f);
    EXPECT_GE(car->GetReleasedTime(), 4.0f);
    EXPECT_EQ(wanted->GetActivePoliceCount(), 1);
    // The car stands toward +z, so looking toward -z puts it behind the camera and the last
    // condition for leaving is met.
    camObj->lookAt(player->position() + Vec3{0, 2, -10});
    run(0.04f);
    EXPECT_EQ(wanted->GetActivePoliceCount(), 0);
    EXPECT_FALSE(wanted->_releaseMode);
}

TEST_F(HideCountdown, NewCrimeDuringReleaseCallsTheCarsBack) {
    wanted->hiddenSecondsPerStar = 1.0f;
    wanted->SetWantedLevel(1);
    run(1.1f);
    ASSERT_TRUE(police()[0]->IsReleasedFromWanted());
    // A shot raises the level from 0 to 1 and takes back the release within the signal call; the
    // driver's state follows in the next frames.
    signals().shotFired.invoke(player->position());
    EXPECT_EQ(wanted->wantedLevel, 1);
    EXPECT_FALSE(police()[0]->IsReleasedFromWanted());
    run(0.04f);
    EXPECT_EQ(police()[0]->GetState(), PoliceCarAI::PoliceState::Chase);
}

// The player drives a car of its own and stops; the police car comes up and waits beside it.
TEST_F(WantedScene, ACarWithinTenMetresOfAStillPlayerArrestsAfterTenSeconds) {
    install();
    eng::SceneObject* own = makePoliceCarBody(world, "OwnCar");
    // The borrowed police body and its children leave the "Police" layer, so that the player's car
    // is not on the layer of the police.
    own->layer = 0;
    for (eng::SceneObject* c : own->children()) c->layer = 0;
    own->setPosition({-63.0f, 0.05f, 5.0f});
    own->addComponent<CarController>();
    own->addComponent<PlayerOwnedCar>();
    for (const char* a : {"EnterPosition", "DrivingPosition", "ExitPosition"}) world.createObject(a, own);
    run(0.5f);
    player->setPosition(own->position() + Vec3{-2, 0, 0});
    entry->TryEnterNearestCar();
    ASSERT_TRUE(entry->driving);
    // Written straight to the data before the listener is added, so the events counted below come
    // from the arrest taking the coins.
    gm->Data->coins = 300;
    int coinEvents = 0, lastCoins = -1;
    gm->OnCoinsChanged.add([&](int c) {
        ++coinEvents;
        lastCoins = c;
    });
    eng::LogCapture log;
    wanted->SetWantedLevel(1);
    run(0.04f);
    ASSERT_EQ(wanted->GetActivePoliceCount(), 1);
    PoliceCarAI* car = police()[0];
    // Waits for the hold to begin, so that the next wait measures the ten seconds alone and not
    // the drive up to the player.
    ASSERT_GT(runUntil(40.0f, [&] { return car->GetArrestTimer() > 0.0f; }), 0.0f);
    // The car holds still by the player: no recovery starts, and at 10 s the arrest begins.
    ASSERT_GT(runUntil(10.2f, [&] { return wanted->IsArrested(); }), 9.5f);
    EXPECT_TRUE(log.contains("Player Arrested!"));
    EXPECT_EQ(car->recoveryCount(), 0);
    // Fade to black, then 2 s black: still in the car, still wanted.
    float peak = 0.0f;
    // Returning false keeps the run going for the full 2.2 s while the highest alpha is recorded.
    runUntil(2.2f, [&] {
        peak = std::max(peak, wanted->blackScreenImage->color.a);
        return false;
    });
    EXPECT_FLOAT_EQ(peak, 1.0f);
    EXPECT_TRUE(entry->driving);
    ASSERT_GT(runUntil(1.0f, [&] { return wanted->wantedLevel == 0; }), 0.0f);
    EXPECT_FALSE(entry->driving);
    EXPECT_LT(Vec3::distance(player->position(), station->position()), 0.01f);
    EXPECT_EQ(gm->Data->coins, 0);
    EXPECT_EQ(lastCoins, 0);
    EXPECT_GE(coinEvents, 1);
    // This counts objects in the world, not entries in the wanted system's list, so it shows the
    // cars are destroyed and not merely forgotten. An escape would have released them instead.
    EXPECT_EQ(livePoliceObjects(), 0);
    EXPECT_EQ(wanted->GetActivePoliceCount(), 0);
    EXPECT_FALSE(wanted->_releaseMode);
    // The fade lifts again and play goes on.
    ASSERT_GT(runUntil(1.0f, [&] { return !wanted->IsArrested(); }), 0.0f);
    EXPECT_FALSE(wanted->blackScreenImage->object().activeSelf());
    EXPECT_EQ(gm->Data->policeEscapes, 0);
}

TEST_F(WantedScene, AnArrestCutShortLeavesNoBlackScreen) {
    install();
    wanted->Arrest();
    // 0.3 s lands in the middle of the fade, with the screen partly dark.
    run(0.3f);
    ASSERT_TRUE(wanted->IsArrested());
    EXPECT_GT(wanted->blackScreenImage->color.a, 0.0f);
    // No frame runs before the checks, so switching the object off must itself end the arrest and
    // hide the screen.
    wanted->object().setActive(false);
    EXPECT_FALSE(wanted->IsArrested());
    EXPECT_FALSE(wanted->blackScreenImage->object().activeSelf());
    wanted->object().setActive(true);
    wanted->SetWantedLevel(1);
    run(0.1f);
    EXPECT_EQ(wanted->GetActivePoliceCount(), 1);  // the frame logic runs again
}

struct SafeZoneCase {
    const char* who;  // "player", "police"
    int level;
    // Whether the zone reacts at all; at level 0 it still logs the clearing but counts no escape.
    bool clears;
};

class GarageZone : public PoliceScene, public ::testing::WithParamInterface<SafeZoneCase> {};

TEST_P(GarageZone, ClearsTheLevelForThePlayerOnly) {
    const SafeZoneCase c = GetParam();
    eng::SceneObject* zone = world.createObject("GarageSafeZone");
    zone->setPosition({-100.0f, 1.0f, 0.0f});
    auto* box = zone->addComponent<eng::BoxCollider>();
    box->setSize({8, 3, 8});
    box->setTrigger(true);
    // The zone must exist before this call, which hands it to the police setup. Its near edge at x
    // = -96 is 33 m from the player, so nothing is inside yet.
    install(zone);
    wanted->SetWantedLevel(c.level);
    // Gives the first car time to spawn, since the police case needs one to move into the zone.
    run(0.1f);
    const int escapes = gm->Data->policeEscapes;
    eng::LogCapture log;
    if (std::string(c.who) == "player") {
        player->getComponent<eng::CharacterCapsule>()->setEnabled(false);
        player->setPosition(zone->position());
        player->getComponent<eng::CharacterCapsule>()->setEnabled(true);
    } else {
        ASSERT_FALSE(police().empty());
        police()[0]->rb->teleport(zone->position(), eng::Quat::identity());
    }
    run(0.1f);
    EXPECT_EQ(wanted->wantedLevel, c.clears ? 0 : c.level);
    // From level 2 the player gains one escape, from level 0 none, and a police car in the zone
    // none.
    EXPECT_EQ(gm->Data->policeEscapes, escapes + (c.clears && c.level > 0 ? 1 : 0));
    EXPECT_EQ(log.contains("GarageSafeZone: Wanted cleared - player entered garage"), c.clears);
}

INSTANTIATE_TEST_SUITE_P(Cases, GarageZone,
                         ::testing::Values(SafeZoneCase{"player", 2, true}, SafeZoneCase{"player", 0, true},
                                           SafeZoneCase{"police", 2, false}));

}  // namespace
}  // namespace taxi::test
