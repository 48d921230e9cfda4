// The menu shell in the real scenes: buying and choosing cars in the garage, the first-run name
// entry, the stat figures, the switch to the city behind the loading screen with the chosen car by
// the garage, pausing, and the way back to the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/LocalDate.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/common/Fa.h"
#include "game/menus/CarSelectSystem.h"
#include "game/menus/CarStats.h"
#include "game/menus/HtmlColor.h"
#include "game/menus/MenuHUD.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/PanelDataController.h"
#include "game/menus/PauseManager.h"
#include "game/menus/SceneLoadingScreen.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/progress/GameManager.h"
#include "game/world/GameScenes.h"
#include "tests/support/TempFolder.h"

namespace taxi {
namespace {

using eng::SceneObject;
using testutil::TempFolder;

constexpr float kDt = 0.02f;

// One run of the game on a save folder that outlives it, so that a second run is a restart.
struct GameRun {
    eng::ScopedLocalClock clock{eng::LocalDateTime::make(2025, 3, 21, 9, 0, 0)};
    std::unique_ptr<eng::World> world;

    explicit GameRun(const std::string& folder) {
        eng::DataFolder::set(folder);
        eng::PreferenceStore::instance().open(folder);
        world = std::make_unique<eng::World>();
        world->system<eng::RenderSystem>();
        world->system<eng::Input>();
        eng::AudioSystem::install(*world, eng::AudioBackend::Silent);
        world->system<eng::UiSystem>().setScreenSize({1280, 720});
        registerGameScenes();
    }
    ~GameRun() {
        world->appQuit();
        world.reset();
        eng::PreferenceStore::instance().flush();
        eng::PreferenceStore::instance().close();
        eng::DataFolder::reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(kDt);
    }
    GameData& data() { return *GameManager::Instance->Data; }
    CarSelectSystem& garage() { return *world->findObjectOfType<CarSelectSystem>(); }
    MenuHUD& hud() { return *world->findObjectOfType<MenuHUD>(); }
    void menu() {
        ASSERT_TRUE(world->loadScene("Menu"));
        frames(2);
    }
    // Turns the carousel to the car of that name.
    void showCar(const std::string& name) {
        for (int i = 0; i < 8 && garage().actionCaption() != "" &&
                        garage().cars[static_cast<size_t>(garage().shownIndex())].carName != name;
             ++i) {
            garage().OnNextCar();
            frames(20);
        }
        ASSERT_EQ(garage().cars[static_cast<size_t>(garage().shownIndex())].carName, name);
    }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class MenuScenes : public ::testing::Test {
protected:
    TempFolder dir;
    std::string save() const { return readFile(dir.path() + "/save.json"); }
};

TEST_F(MenuScenes, BuyingRefusesWithTooFewCoinsAndDeductsOnceAndSavesWithEnough) {
    GameRun run(dir.path());
    run.menu();
    run.data().playerLevel = 2;  // Samand Taxi needs level 2 and 2500 coins
    run.data().coins = 2499;
    run.showCar("Samand Taxi");
    EXPECT_EQ(run.garage().actionCaption(), "خرید با سکه (2500)");

    // Too few: the button shakes, nothing changes, nothing is written.
    run.garage().OnActionButton();
    EXPECT_TRUE(run.garage().busy());
    run.frames(20);
    EXPECT_FALSE(run.garage().busy());
    EXPECT_EQ(run.data().coins, 2499);
    EXPECT_TRUE(run.data().purchasedCars.empty());
    EXPECT_EQ(save().find("Samand Taxi"), std::string::npos);

    // Enough: paid once, owned, saved, not yet chosen; pressing again chooses it, pays nothing.
    run.data().coins = 3000;
    run.garage().OnActionButton();
    EXPECT_EQ(run.data().coins, 500);
    EXPECT_EQ(run.data().purchasedCars, std::vector<std::string>{"Samand Taxi"});
    EXPECT_NE(save().find("\"Samand Taxi\""), std::string::npos);
    EXPECT_EQ(run.garage().actionCaption(), "انتخاب");
    EXPECT_EQ(run.data().selectedCar, "");
    run.garage().OnActionButton();
    EXPECT_EQ(run.data().coins, 500);
    EXPECT_EQ(run.data().selectedCar, "Samand Taxi");
    EXPECT_EQ(run.garage().actionCaption(), "شروع بازی");
}

// The menu never shows two start buttons: under the chosen car the garage's action button, which
// would start the game too, gives way to the "chosen" plate.
TEST_F(MenuScenes, OneStartButtonWhateverTheGarageShows) {
    GameRun run(dir.path());
    run.menu();
    const std::string start = Fa::faConvert("شروع بازی");
    auto visibleStarts = [&] {
        int n = 0;
        for (eng::Button* b : run.world->findObjectsOfType<eng::Button>())
            if (b->object().activeInHierarchy() && MenuWidgets::caption(b) &&
                MenuWidgets::caption(b)->text == start)
                ++n;
        return n;
    };
    auto plateShown = [&] { return run.garage().chosenMark->activeInHierarchy(); };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool plate;
    };
    const Step steps[] = {
        {"first run, nothing chosen", [] {}, false},
        {"the shown car chosen", [&] { run.garage().OnActionButton(); }, true},
        {"another car shown", [&] { run.showCar("Samand Taxi"); }, false},
        {"back to the chosen car", [&] { run.showCar("Pride"); }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        run.frames(2);
        EXPECT_EQ(visibleStarts(), 1);
        EXPECT_EQ(plateShown(), s.plate);
        EXPECT_EQ(run.garage().btnSelect->object().activeSelf(), !s.plate);
    }
    EXPECT_EQ(run.data().selectedCar, "Pride");
}

// Coins, level, XP, prices, stats, counts, the wheel and the timers: no Latin digit anywhere in the
// menu or the panels it opens, as in the city.
TEST_F(MenuScenes, EveryFigureInTheMenuIsInPersianDigits) {
    GameRun run(dir.path());
    run.menu();
    run.data().coins = 1234;
    run.data().playerLevel = 3;
    run.data().currentXP = 50;
    run.data().passengersDelivered = 7;
    run.hud().RefreshAll();
    run.showCar("Samand Taxi");  // a price on the button
    auto latinDigits = [&](const std::string& screen) {
        for (eng::Text* t : run.world->findObjectsOfType<eng::Text>())
            if (t->object().activeInHierarchy() &&
                std::any_of(t->text.begin(), t->text.end(), [](char c) { return c >= '0' && c <= '9'; }))
                ADD_FAILURE() << screen << ": " << t->object().name << " shows \"" << t->text << "\"";
    };
    latinDigits("menu and garage");
    for (const char* open :
         {"Stats_OpenBtn", "DailyLogin_OpenBtn", "DailyMission_OpenBtn", "SpinWheel_OpenBtn"}) {
        SceneObject* b = run.world->find(open);
        ASSERT_NE(b, nullptr) << open;
        b->getComponent<eng::Button>()->click();
        run.frames(30);
        latinDigits(open);
    }
}

TEST_F(MenuScenes, LockedCarCannotBeChosenOrBought) {
    GameRun run(dir.path());
    run.menu();
    run.data().coins = 100000;
    run.showCar("Toofan GT");  // level 5
    EXPECT_EQ(run.garage().actionCaption(), "باز شدن در لول 5");
    EXPECT_FALSE(run.garage().btnSelect->interactable);
    run.garage().OnActionButton();
    run.frames(20);
    EXPECT_EQ(run.data().coins, 100000);
    EXPECT_TRUE(run.data().purchasedCars.empty());
    EXPECT_EQ(run.data().selectedCar, "");
}

TEST_F(MenuScenes, ChosenCarSurvivesARestartInRecordAndPreferences) {
    {
        GameRun run(dir.path());
        run.menu();
        run.data().playerLevel = 2;
        run.data().purchasedCars = {"Samand Taxi"};
        run.showCar("Samand Taxi");
        run.garage().OnActionButton();  // choose
        EXPECT_EQ(run.data().selectedCar, "Samand Taxi");
    }
    GameRun again(dir.path());
    again.menu();
    EXPECT_EQ(again.data().selectedCar, "Samand Taxi");
    EXPECT_EQ(eng::PreferenceStore::instance().getString("SelectedCarName"), "Samand Taxi");
    EXPECT_EQ(again.garage().shownIndex(), 1);
    EXPECT_EQ(again.garage().actionCaption(), "شروع بازی");
}

TEST_F(MenuScenes, NamePanelOnlyOnFirstRunRejectsBlankAndTrims) {
    {
        GameRun run(dir.path());
        run.menu();
        ASSERT_TRUE(run.hud().namePanel->activeSelf());
        eng::InputField& field = *run.hud().nameInputField;
        field.setText("   ");
        run.hud().saveNameButton->click();
        run.frames(30);
        EXPECT_TRUE(run.hud().namePanel->activeSelf());
        EXPECT_FALSE(run.data().hasSetPlayerName);
        field.setText("");
        field.typeText("  علی  ");
        run.hud().saveNameButton->click();
        run.frames(30);
        EXPECT_FALSE(run.hud().namePanel->activeSelf());
        EXPECT_EQ(run.data().playerName, "علی");
        EXPECT_EQ(run.hud().nameText->text, Fa::faConvert("علی"));
    }
    GameRun again(dir.path());
    again.menu();
    EXPECT_FALSE(again.hud().namePanel->activeSelf());
    EXPECT_EQ(again.data().playerName, "علی");
}

TEST_F(MenuScenes, SwitchToCityShowsProgressSpawnsChosenCarPausesAndReturnsSaving) {
    GameRun run(dir.path());
    run.menu();
    run.data().hasSetPlayerName = true;
    run.garage().OnActionButton();  // the free first car: choose it
    ASSERT_EQ(run.data().selectedCar, "Pride");

    // The start: the loading bar climbs while the city builds; the menu stays up at least 0.8 s.
    run.hud().StartGame();
    run.hud().StartGame();  // a second press starts nothing more
    std::vector<float> bars;
    int frames = 0;
    while ((run.world->activeScene().name() != "Gameplay" || run.world->sceneBuildPending()) &&
           frames < 20000) {
        run.frames(1);
        ++frames;
        bars.push_back(SceneLoadingScreen::barFill(*run.world));
    }
    ASSERT_EQ(run.world->activeScene().name(), "Gameplay");
    EXPECT_GE(frames * kDt, 0.8f - 1e-4f);
    EXPECT_EQ(bars.front(), 0.0f);
    EXPECT_EQ(bars.back(), 1.0f);
    for (size_t i = 1; i < bars.size(); ++i) EXPECT_GE(bars[i], bars[i - 1]);
    run.frames(30);
    EXPECT_LT(SceneLoadingScreen::barFill(*run.world), 0.0f);  // the screen has gone
    SceneObject* car = nullptr;
    for (auto* o : run.world->findAllWithTag("Car"))
        if (o->getComponent<PlayerOwnedCar>()) car = o;
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name, "Pride");

    // Pause freezes the clock; resume brings back the scale from before, at once. On a desktop the
    // mouse looks around while the city is played, so the pause button, which it cannot click,
    // shows the key; Escape pauses and gives the pointer to the pause menu, and resuming takes it
    // back for looking around.
    PauseManager* pm = PauseManager::Instance.get();
    ASSERT_NE(pm, nullptr);
    eng::Input& input = run.world->system<eng::Input>();
    SceneObject* keyHint = pm->pauseButton->object().find("Key");
    ASSERT_NE(keyHint, nullptr);
    EXPECT_TRUE(input.pointerCaptured());
    EXPECT_TRUE(keyHint->activeInHierarchy());
    run.world->clock().timeScale = 0.5f;
    input.scripted()->tapKey(eng::Key::Escape);
    run.frames(1);
    EXPECT_TRUE(pm->isPaused());
    EXPECT_EQ(run.world->clock().timeScale, 0.0f);
    EXPECT_FALSE(input.pointerCaptured());
    const float frozen = run.world->clock().time;
    run.frames(20);
    EXPECT_EQ(run.world->clock().time, frozen);
    EXPECT_FALSE(pm->pauseButton->object().activeSelf());
    EXPECT_FALSE(input.pointerCaptured());
    // Only the pause menu answers: F by the car does not get in while paused.
    SceneObject* player = run.world->findWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* enter = player->getComponent<EnterCar>();
    ASSERT_NE(enter, nullptr);
    player->setPosition(car->find("EnterPosition")->position());
    input.scripted()->tapKey(eng::Key::F);
    run.frames(2);
    EXPECT_FALSE(enter->driving);
    pm->ResumeGame();
    EXPECT_EQ(run.world->clock().timeScale, 0.5f);
    run.frames(20);
    EXPECT_TRUE(pm->pauseButton->object().activeSelf());
    EXPECT_TRUE(input.pointerCaptured());
    input.scripted()->tapKey(eng::Key::F);
    run.frames(2);
    EXPECT_TRUE(enter->driving);
    // Leaving the window pauses too, and lets the pointer go.
    run.world->appPause(true);
    EXPECT_TRUE(pm->isPaused());
    run.frames(1);
    EXPECT_FALSE(input.pointerCaptured());
    EXPECT_FALSE(pm->pauseButton->object().activeSelf());

    // Back to the menu: the record is saved on the way.
    run.data().coins = 777;
    pm->GoToMainMenu();
    for (int i = 0; i < 200 && (run.world->activeScene().name() != "Menu" || run.world->sceneBuildPending());
         ++i)
        run.frames(1);
    EXPECT_EQ(run.world->activeScene().name(), "Menu");
    EXPECT_NE(save().find("\"coins\": 777"), std::string::npos);
    EXPECT_EQ(run.world->clock().timeScale, 1.0f);
}

// The menu's start button on a record with no car chosen: the car shown is taken when it can be
// driven, otherwise the first car that can, so a first run starts at the wheel, not on foot.
TEST_F(MenuScenes, StartWithNoCarChosenTakesTheFreeCarSoAFirstRunDrives) {
    struct Case {
        const char* browseTo;  // the car on the carousel when start is pressed
        int level;
        const char* chosen;
        int index;
    };
    const Case cases[] = {
        {"Pride", 1, "Pride", 0},
        {"Toofan GT", 1, "Pride", 0},    // locked: the first free car instead
        {"Samand Taxi", 2, "Pride", 0},  // not bought
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.browseTo);
        TempFolder folder;
        GameRun run(folder.path());
        run.menu();
        run.data().playerLevel = c.level;
        run.showCar(c.browseTo);
        ASSERT_EQ(run.data().selectedCar, "");
        run.hud().StartGame();
        EXPECT_EQ(run.data().selectedCar, c.chosen);
        EXPECT_EQ(eng::PreferenceStore::instance().getString("SelectedCarName"), c.chosen);
        EXPECT_EQ(eng::PreferenceStore::instance().getInt("SelectedCar"), c.index);
        EXPECT_EQ(run.garage().shownIndex(), c.index);
        EXPECT_TRUE(run.hud().loading());
    }
    // A car already chosen is what starts, whatever the carousel shows.
    GameRun run(dir.path());
    run.menu();
    run.data().playerLevel = 2;
    run.data().purchasedCars = {"Samand Taxi"};
    run.data().selectedCar = "Samand Taxi";
    run.showCar("Pride");
    run.hud().StartGame();
    EXPECT_EQ(run.data().selectedCar, "Samand Taxi");
}

TEST_F(MenuScenes, StatisticsPanelShowsTheRecordAsItIsWhenOpenedAndCloses) {
    GameRun run(dir.path());
    run.menu();
    auto* stats = run.world->findObjectOfType<PanelDataController>();
    ASSERT_NE(stats, nullptr);
    EXPECT_FALSE(stats->panelData->activeSelf());
    // Changed after the menu opened, as a daily reward would.
    run.data().coins = 1234567;
    run.data().passengersDelivered = 42;
    run.data().policeEscapes = 3;
    run.data().playerLevel = 3;
    run.data().currentXP = 250;
    SceneObject* open = run.world->find("Stats_OpenBtn");
    ASSERT_NE(open, nullptr);
    open->getComponent<eng::Button>()->click();
    EXPECT_TRUE(stats->panelData->activeSelf());
    // In Persian digits, as everywhere on screen.
    EXPECT_EQ(stats->coinText->text, Fa::faConvert("1,234,567"));
    EXPECT_EQ(stats->deliverPassengerText->text, Fa::faConvert("42"));
    EXPECT_EQ(stats->escapePoliceText->text, Fa::faConvert("3"));
    EXPECT_EQ(stats->levelText->text, Fa::faConvert("3"));
    const int need = GameData::GetXPForLevel(3);
    EXPECT_EQ(stats->xpText->text, Fa::faConvert("250 / " + std::to_string(need)));
    EXPECT_EQ(stats->xpSlider->maxValue, static_cast<float>(need));
    EXPECT_EQ(stats->xpSlider->value(), 250.0f);
    stats->closeButton->click();
    EXPECT_FALSE(stats->panelData->activeSelf());
}

TEST_F(MenuScenes, MissingSceneLogsAndHidesTheLoadingScreen) {
    GameRun run(dir.path());
    run.menu();
    eng::LogCapture log;
    run.hud().LoadGameplayWithLoading("Nowhere");
    EXPECT_TRUE(
        log.contains("MenuHUD: صحنه 'Nowhere' پیدا نشد! توی File > Build Settings اضافه و فعال شده؟"));
    EXPECT_FALSE(run.hud().loadingPanel->activeSelf());
    EXPECT_FALSE(run.hud().loading());
}

// The loading line reads "loading" first, then the figure: drawn left to right, the figure comes first.
TEST(LoadingText, ReadsTheWordsThenThePercentage) {
    eng::Text t;
    SceneLoadingScreen::WriteProgress(nullptr, &t, 0.45f);
    EXPECT_EQ(t.text, Fa::faConvert("در حال بارگذاری 45%"));
    EXPECT_EQ(t.text.rfind("\u0664\u0665% ", 0), 0u) << t.text;
}

TEST(CarFigures, StatTextsAndBars) {
    struct Case {
        float top, accel, handling, braking;
        const char* texts[4];
        float bars[4];
    };
    // Halves go to the even neighbour; acceleration 10 or more leaves its bar empty.
    const Case cases[] = {
        {300, 0, 100, 100, {"300Km/h", "0.0 ", "100%", "100%"}, {1, 1, 1, 1}},
        {180.5f, 10, 50.5f, 49.5f, {"180Km/h", "10.0 ", "50%", "50%"}, {180.5f / 300, 0, 0.505f, 0.495f}},
        {181.5f, 12, 150, -5, {"182Km/h", "12.0 ", "150%", "-5%"}, {181.5f / 300, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        CarSelectSystem::CarData d;
        d.topSpeed = c.top;
        d.acceleration = c.accel;
        d.handling = c.handling;
        d.braking = c.braking;
        const auto texts = CarSelectSystem::StatTexts(d);
        const auto bars = CarSelectSystem::BarTargets(d);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(texts[static_cast<size_t>(i)], c.texts[i]);
            EXPECT_NEAR(bars[static_cast<size_t>(i)], c.bars[i], 1e-6f);
        }
    }
}

TEST(CarFigures, GarageCarsDifferTheWayTheirSettingsDrive) {
    // Pride 950 kg, 850 N·m on two wheels, 40 m/s, 32°, 700 N·m brakes; wheel 0.34 m, grip 1.1:
    // drive 2·850/(0.34·950) = 5.26 m/s² (under the two-wheel grip 5.40) → 27.78/5.26 = 5.28 s;
    // lock at 80 km/h 32·(1 − 0.8·22.2/40) = 17.8° → 71 %; brakes 4·700/(0.34·950) = 8.67 of 10.79 → 80 %.
    const CarStats pride = CarStats::of(950, 850, false, 40, 32, 700, 0.34f, 1.1f);
    EXPECT_NEAR(pride.topSpeed, 144.0f, 1e-3f);
    EXPECT_NEAR(pride.acceleration, 5.28f, 0.01f);
    EXPECT_NEAR(pride.handling, 71.1f, 0.1f);
    EXPECT_NEAR(pride.braking, 80.3f, 0.1f);
    // Samand: 2·1200/(0.34·1250) = 5.65 is over the grip of two driven wheels, 5.40 → 5.15 s.
    const CarStats samand = CarStats::of(1250, 1200, false, 50, 30, 1050, 0.34f, 1.1f);
    EXPECT_NEAR(samand.acceleration, 5.15f, 0.01f);
    // All four wheels drive the Toofan, and its brakes reach the tyres' grip.
    const CarStats toofan = CarStats::of(1350, 1900, true, 62, 28, 1400, 0.34f, 1.1f);
    EXPECT_NEAR(toofan.braking, 100.0f, 1e-3f);
    EXPECT_LT(toofan.acceleration, samand.acceleration);
    EXPECT_LT(samand.acceleration, pride.acceleration);
    EXPECT_GT(toofan.topSpeed, samand.topSpeed);
    EXPECT_GT(samand.handling, pride.handling);
    EXPECT_GT(samand.braking, pride.braking);
}

TEST(RankColour, HtmlColourStrings) {
    struct Case {
        const char* text;
        bool ok;
        eng::Color c;
    };
    const Case cases[] = {
        {"#FF9800", true, {1, 152 / 255.0f, 0, 1}},
        {"#f00", true, {1, 0, 0, 1}},
        {"#00FF0080", true, {0, 1, 0, 128 / 255.0f}},
        {"Orange", true, {1, 165 / 255.0f, 0, 1}},
        {"#12345", false, {}},
        {"#GG0000", false, {}},
        {"", false, {}},
        {"rainbow", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        eng::Color out{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_EQ(parseHtmlColor(c.text, out), c.ok);
        const eng::Color want = c.ok ? c.c : eng::Color{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_NEAR(out.r, want.r, 1e-6f);
        EXPECT_NEAR(out.g, want.g, 1e-6f);
        EXPECT_NEAR(out.b, want.b, 1e-6f);
        EXPECT_NEAR(out.a, want.a, 1e-6f);
    }
}

}  // namespace
}  // namespace taxi
