// The touch controls on a phone: on a 6.5-inch 2400x1080 screen (about 405 pixels an inch), and on
// 1280x720 and 3200x1440 ones, every control a finger can reach (buttons, joysticks, and sliders'
// tracks and handles), in the menu, the garage, the city on foot and driving, and the pause panel,
// is at least 9 mm each way, lies on the screen and is not covered by another control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "game/menus/PauseManager.h"
#include "game/menus/SettingsPanel.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerOwnedCar.h"
#include "game/progress/GameManager.h"
#include "game/taxi/PassengerMessageToast.h"
#include "game/world/GameScenes.h"
#include "tests/support/HeadlessWorld.h"

namespace taxi {
namespace {

using eng::Rect;
using eng::SceneObject;
using eng::Vec2;

struct Phone {
    const char* name;
    Vec2 pixels;
    float diagonalInches;
    float pixelsPerMm() const { return std::hypot(pixels.x, pixels.y) / diagonalInches / 25.4f; }
};

constexpr float kMinTargetMm = 9.0f;

struct Target {
    std::string path;
    Rect rect;  // screen pixels
};

std::string pathOf(const SceneObject& o) {
    std::string p = o.name;
    for (const SceneObject* a = o.parent(); a; a = a->parent()) p = a->name + "/" + p;
    return p;
}

bool inside(const SceneObject* hit, const SceneObject& target) {
    for (; hit; hit = hit->parent())
        if (hit == &target) return true;
    return false;
}

// The buttons, joysticks and sliders a finger reaches now: shown, enabled, and the topmost element at their
// centre (a control under an open panel is not reachable, so not counted).
std::vector<Target> reachableTargets(eng::World& world) {
    auto& ui = world.system<eng::UiSystem>();
    std::vector<const SceneObject*> controls;
    for (eng::Button* b : world.findObjectsOfType<eng::Button>())
        if (b->enabled() && b->isInteractable()) controls.push_back(&b->object());
    for (eng::Joystick* j : world.findObjectsOfType<eng::Joystick>())
        if (j->enabled()) controls.push_back(&j->object());
    // A slider is touched along its track and dragged by its handle: both must take a finger.
    for (eng::Slider* sl : world.findObjectsOfType<eng::Slider>()) {
        if (!sl->enabled() || !sl->isInteractable()) continue;
        controls.push_back(&sl->object());
        if (eng::RectTransform* h = sl->handleRect.get()) controls.push_back(&h->object());
    }
    std::vector<Target> out;
    for (const SceneObject* o : controls) {
        auto* rt = o->getComponent<eng::RectTransform>();
        if (!rt) continue;
        const Rect r = rt->screenRect();
        if (!inside(ui.raycast(r.center()), *o)) continue;
        out.push_back({pathOf(*o), r});
    }
    std::sort(out.begin(), out.end(), [](const Target& a, const Target& b) { return a.path < b.path; });
    return out;
}

// Every reachable target of the screen the game shows now, checked; their list for the log.
std::string checkScreen(eng::World& world, const Phone& phone, const std::string& screen) {
    const std::vector<Target> targets = reachableTargets(world);
    const float perMm = phone.pixelsPerMm();
    std::ostringstream list;
    EXPECT_FALSE(targets.empty()) << screen << ": nothing to touch";
    for (size_t i = 0; i < targets.size(); ++i) {
        const Target& t = targets[i];
        const float w = t.rect.width / perMm, h = t.rect.height / perMm;
        list << "  " << t.path << " " << w << " x " << h << " mm\n";
        EXPECT_GE(std::min(w, h), kMinTargetMm)
            << screen << ": " << t.path << " is " << w << " x " << h << " mm on the " << phone.name;
        EXPECT_TRUE(t.rect.x >= -0.5f && t.rect.y >= -0.5f && t.rect.xMax() <= phone.pixels.x + 0.5f &&
                    t.rect.yMax() <= phone.pixels.y + 0.5f)
            << screen << ": " << t.path << " runs off the " << phone.name;
        for (size_t j = i + 1; j < targets.size(); ++j) {
            // A slider's handle lies on its own track.
            if (targets[j].path.rfind(t.path + "/", 0) == 0) continue;
            const Rect& a = t.rect;
            const Rect& b = targets[j].rect;
            const bool overlap = a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
            EXPECT_FALSE(overlap) << screen << ": " << t.path << " overlaps " << targets[j].path;
        }
    }
    return list.str();
}

// The scene's settings panel (built closed, so not found among the active objects).
SettingsPanel* settingsPanel(eng::World& world) {
    for (SceneObject* o : world.activeScene().objects())
        if (auto* sp = o->getComponent<SettingsPanel>()) return sp;
    return nullptr;
}

// Waits out the opening animations of panels and buttons.
constexpr int kSettle = 90;

struct PhoneGame : testutil::HeadlessWorld {
    explicit PhoneGame(const Phone& phone) : HeadlessWorld(7) {
        world().system<eng::UiSystem>().setScreenSize(phone.pixels);
        chooseCar();
        registerGameScenes();
    }
    // The player steps up to the garage car and gets in with F; whether they drive.
    bool enterOwnCar() {
        SceneObject* player = world().findWithTag("Player");
        SceneObject* car = nullptr;
        for (SceneObject* o : world().findAllWithTag("Car"))
            if (o->getComponent<PlayerOwnedCar>()) car = o;
        if (!player || !car) return false;
        player->setPosition(car->find("EnterPosition")->position());
        frames(1);
        input().tapKey(eng::Key::F);
        frames(kSettle);
        return player->getComponent<EnterCar>()->driving;
    }
};

// A common phone, a low-density one and a high-density one (about 540 pixels an inch).
const Phone kPhones[] = {
    {"6.5-inch 2400x1080 phone", {2400, 1080}, 6.5f},
    {"6.5-inch 1280x720 phone", {1280, 720}, 6.5f},
    {"6.5-inch 3200x1440 phone", {3200, 1440}, 6.5f},
};

TEST(TouchTargets, MenuAndGarage) {
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        PhoneGame g(phone);
        ASSERT_TRUE(g->loadScene("Menu"));
        g.frames(kSettle);
        // A first run asks for the player's name over the menu.
        std::string log = "first run:\n" + checkScreen(g.world(), phone, "name entry");
        if (GameManager* gm = GameManager::Instance.get()) gm->SetPlayerName("Sara");
        ASSERT_TRUE(g->loadScene("Menu"));
        g.frames(kSettle);
        log += "menu and garage:\n" + checkScreen(g.world(), phone, "menu and garage");
        if (SettingsPanel* settings = settingsPanel(g.world())) {
            settings->Open();
            g.frames(kSettle);
            log += "settings:\n" + checkScreen(g.world(), phone, "menu settings");
        }
        std::printf("%s\n%s", phone.name, log.c_str());
    }
}

TEST(TouchTargets, CityOnFootDrivingAndPaused) {
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        PhoneGame g(phone);
        ASSERT_TRUE(g->loadScene("Gameplay"));
        g.frames(kSettle);
        std::string log = "on foot:\n" + checkScreen(g.world(), phone, "on foot");
        // The locator's answer, slid in, lies under no control (the pause button covered it).
        if (auto* toast = g->findObjectOfType<PassengerMessageToast>()) {
            toast->Show("مسافری نیست");
            g.frames(30);
            const Rect r = toast->object().getComponent<eng::RectTransform>()->screenRect();
            for (const Target& t : reachableTargets(g.world())) {
                const Rect& a = t.rect;
                EXPECT_FALSE(a.x < r.xMax() && r.x < a.xMax() && a.y < r.yMax() && r.y < a.yMax())
                    << phone.name << ": " << t.path << " covers the toast";
            }
        }

        ASSERT_TRUE(g.enterOwnCar());
        log += "driving:\n" + checkScreen(g.world(), phone, "driving");
        // The read-outs across the top (the ride panel with its fare, the coins, the experience bar)
        // lie under no control.
        for (const char* readout : {"RidePanel", "CoinCounter", "XP-Slider"}) {
            SceneObject* o = g->find("Canvas")->findDeep(readout);
            ASSERT_NE(o, nullptr) << readout;
            const Rect r = o->getComponent<eng::RectTransform>()->screenRect();
            for (const Target& t : reachableTargets(g.world())) {
                const Rect& a = t.rect;
                EXPECT_FALSE(a.x < r.xMax() && r.x < a.xMax() && a.y < r.yMax() && r.y < a.yMax())
                    << phone.name << ": " << t.path << " covers " << readout;
            }
        }

        PauseManager* pause = g->findObjectOfType<PauseManager>();
        ASSERT_NE(pause, nullptr);
        pause->PauseGame();
        g.frames(kSettle);
        log += "paused:\n" + checkScreen(g.world(), phone, "paused");
        // While paused only the pause menu answers: the city's buttons under it are out of reach.
        for (const Target& t : reachableTargets(g.world()))
            EXPECT_EQ(t.path.rfind("PauseCanvas/Panel_Pause/", 0), 0u) << t.path << " answers while paused";
        if (SettingsPanel* settings = settingsPanel(g.world())) {
            settings->Open();
            g.frames(kSettle);
            log += "pause settings:\n" + checkScreen(g.world(), phone, "pause settings");
        }
        std::printf("%s\n%s", phone.name, log.c_str());
    }
}

// With the on-screen controls switched off (a desktop player) the stick, pedals and their buttons are
// gone and out of reach from the city's first frame, on foot and in the car; the experience bar and
// the prompts stay. Switched on again, they are back.
TEST(TouchTargets, OnScreenControlsSwitchedOff) {
    const Phone& phone = kPhones[1];
    PhoneGame g(phone);
    eng::PreferenceStore::instance().setInt(SettingsPanel::kOnScreenControlsKey, 0);
    ASSERT_TRUE(g->loadScene("Gameplay"));
    g.frames(kSettle);
    SceneObject* mc = g->find("Canvas")->find("mobileControls");
    ASSERT_NE(mc, nullptr);
    auto touchOnly = [&] {
        std::vector<std::string> paths;
        for (const Target& t : reachableTargets(g.world()))
            if (t.path.find("mobileControls/foot") != std::string::npos ||
                t.path.find("mobileControls/drive") != std::string::npos)
                paths.push_back(t.path);
        return paths;
    };
    SceneObject* xp = mc->find("XP-Slider");
    ASSERT_NE(xp, nullptr);
    EXPECT_TRUE(xp->activeInHierarchy());
    EXPECT_FLOAT_EQ(eng::FadeGroup::effectiveAlpha(*xp), 1.0f);
    EXPECT_FLOAT_EQ(eng::FadeGroup::effectiveAlpha(*mc->find("foot/Joystick")), 0.0f);
    EXPECT_TRUE(touchOnly().empty()) << touchOnly().front();

    ASSERT_TRUE(g.enterOwnCar());
    EXPECT_FLOAT_EQ(eng::FadeGroup::effectiveAlpha(*mc->find("drive/gas")), 0.0f);
    EXPECT_TRUE(touchOnly().empty()) << touchOnly().front();

    SettingsPanel* settings = settingsPanel(g.world());
    ASSERT_NE(settings, nullptr);
    settings->ToggleTouchControls();
    g.frames(1);
    EXPECT_FLOAT_EQ(eng::FadeGroup::effectiveAlpha(*mc->find("drive/gas")), 1.0f);
    EXPECT_FALSE(touchOnly().empty());
    EXPECT_EQ(eng::PreferenceStore::instance().getInt(SettingsPanel::kOnScreenControlsKey, 0), 1);
}

}  // namespace
}  // namespace taxi
