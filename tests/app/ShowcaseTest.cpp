// The showcase scene rendered offscreen: boxes where the camera puts them, the point light's glow, the
// panel, and both Persian lines drawn in their own colours.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/world/ShowcaseScene.h"

using namespace eng;

namespace {
struct Px {
    int r, g, b;
};
}  // namespace

class ShowcasePicture : public ::testing::Test {
protected:
    static constexpr int W = 640, H = 360;
    void SetUp() override {
        WindowSettings s;
        s.width = W;
        s.height = H;
        s.hidden = true;
        s.vsync = false;
        win = Window::open(s);
        if (!win->hasGL()) GTEST_SKIP() << "no GL ES 3 on this machine";
        world = std::make_unique<World>();
        rs = &world->system<RenderSystem>();
        rs->setRenderer(createGlesRenderer());
        rs->setWindow(win.get());
        ui = &world->system<UiSystem>();
        ui->useInput = false;
        ui->setTextureStore(&rs->textures());
        ui->setScreenSize({W, H});
        rs->onBuildOverlay.add([this](DrawList2D& dl) { ui->buildDrawList(dl); });
        taxi::registerShowcaseScene();
        ASSERT_TRUE(world->loadScene("Showcase"));
        world->frame(0.02f);
        int w = 0, h = 0;
        ASSERT_TRUE(rs->capture(w, h, px));
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
    }
    void TearDown() override {
        world.reset();
        win.reset();
    }
    Px at(int x, int y) const {  // origin bottom left
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        size_t i = (static_cast<size_t>(H - 1 - y) * W + x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    Px atWorld(Vec3 p) const {
        Vec3 s = Camera::main()->worldToScreenPoint(p);
        return at(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    // Pixels of a canvas row band (canvas units, centred) that pass the test.
    template <class F>
    int countInBand(float centreY, float halfHeight, F pass) const {
        Canvas* c = world->findObjectOfType<Canvas>();
        Vec2 lo = c->canvasToScreen({-500, centreY - halfHeight});
        Vec2 hi = c->canvasToScreen({500, centreY + halfHeight});
        int n = 0;
        for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
            for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x)
                if (pass(at(x, y))) ++n;
        return n;
    }
    std::unique_ptr<Window> win;
    std::unique_ptr<World> world;
    RenderSystem* rs = nullptr;
    UiSystem* ui = nullptr;
    std::vector<uint8_t> px;
};

TEST_F(ShowcasePicture, BoxesLightPanelAndBothPersianLines) {
    Px red = atWorld({-3, 1, -1});
    EXPECT_GT(red.r, 150);
    EXPECT_LT(red.g, 90);
    Px green = atWorld({0, 1, 1});
    EXPECT_GT(green.g, 120);
    EXPECT_LT(green.r, 120);
    // The lamp brightens the ground below it more than ground far to the side.
    Px lit = atWorld({0, 0, -2.5f});
    Px far = atWorld({-8, 0, 2});
    EXPECT_GT(lit.r, far.r + 30);

    Canvas* c = world->findObjectOfType<Canvas>();
    Vec2 corner = c->canvasToScreen({-530, 180});  // inside the panel, clear of the text
    Px panel = at(static_cast<int>(corner.x), static_cast<int>(corner.y));
    EXPECT_LT(panel.r, 60);
    EXPECT_LT(panel.b, 90);

    auto white = [](Px p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    auto yellow = [](Px p) { return p.r > 200 && p.g > 150 && p.b < 140; };
    int plainInk = countInBand(400, 50, white);
    int rtlInk = countInBand(260, 50, yellow);
    EXPECT_GT(plainInk, 300);
    EXPECT_GT(rtlInk, 300);
    // The same letters at the same size: similar amounts of ink.
    EXPECT_LT(std::abs(plainInk - rtlInk), std::max(plainInk, rtlInk) / 2);
    EXPECT_EQ(countInBand(260, 50, white), 0);
}
