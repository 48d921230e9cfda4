// Canvas scaling and rectangle layout.
#include "UiFixture.h"

using namespace eng;
using uitest::UiFixture;

namespace {
void expectNear(Vec2 a, Vec2 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}
}  // namespace

TEST_F(UiFixture, CanvasScaleBlendsWidthAndHeight) {
    struct Case {
        Vec2 screen;
        float match;
        float expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1.0f}, {{1280, 720}, 0.5f, 2.0f / 3.0f},  {{3840, 1080}, 0.0f, 2.0f},
        {{3840, 1080}, 1.0f, 1.0f}, {{3840, 1080}, 0.5f, 1.41421356f},  // geometric mean of 2 and 1
    };
    canvas->screenMatch = Canvas::ScreenMatch::WidthOrHeight;
    for (const Case& c : cases) {
        ui.setScreenSize(c.screen);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f) << c.screen.x << "x" << c.screen.y;
        Rect r = canvas->rectTransform()->rect();
        EXPECT_NEAR(r.width * c.expected, c.screen.x, 0.01f);
        EXPECT_NEAR(r.height * c.expected, c.screen.y, 0.01f);
    }
}

// The default keeps the whole 1920x1080 reference on screen: a wide phone shows it at the height's
// scale with room at the sides, a 4:3 tablet at the width's scale with room above and below.
TEST_F(UiFixture, CanvasExpandKeepsTheReferenceAreaOnAnyScreen) {
    struct Case {
        Vec2 screen;
        float expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 1.0f},        {{1280, 720}, 2.0f / 3.0f},        {{2400, 1080}, 1.0f},
        {{3200, 1440}, 4.0f / 3.0f}, {{2048, 1536}, 2048.0f / 1920.0f}, {{1080, 2400}, 0.5625f}};
    ASSERT_EQ(canvas->screenMatch, Canvas::ScreenMatch::Expand);
    for (const Case& c : cases) {
        ui.setScreenSize(c.screen);
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4f) << c.screen.x << "x" << c.screen.y;
        Rect r = canvas->rectTransform()->rect();
        EXPECT_GE(r.width, 1920.0f - 0.01f) << c.screen.x << "x" << c.screen.y;
        EXPECT_GE(r.height, 1080.0f - 0.01f) << c.screen.x << "x" << c.screen.y;
    }
}

TEST_F(UiFixture, AnchorsPivotAndNesting) {
    ui.setScreenSize({1280, 720});  // scale 2/3
    // A 300x200 panel in the top-right corner, 20 units in from both edges.
    RectTransform* panel = element("panel", nullptr, {300, 200});
    panel->anchorMin = panel->anchorMax = {1, 1};
    panel->pivot = {1, 1};
    panel->anchoredPosition = {-20, -20};
    auto c = panel->worldCorners();
    const float k = 2.0f / 3.0f;
    expectNear(c[2], {1280 - 20 * k, 720 - 20 * k}, "top right");
    expectNear(c[0], {1280 - 320 * k, 720 - 220 * k}, "bottom left");
    // A child stretched over the panel's lower half with a 10 unit inset.
    RectTransform* bar = element("bar", &panel->object(), {0, 0});
    bar->anchorMin = {0, 0};
    bar->anchorMax = {1, 0.5f};
    bar->sizeDelta = {-20, -20};
    EXPECT_NEAR(bar->rect().width, 280, 1e-3f);
    EXPECT_NEAR(bar->rect().height, 80, 1e-3f);
    auto b = bar->worldCorners();
    expectNear(b[0], {c[0].x + 10 * k, c[0].y + 10 * k}, "bar bottom left");
    // setSize keeps the anchors and changes sizeDelta.
    bar->setSize({100, 50});
    EXPECT_NEAR(bar->rect().width, 100, 1e-3f);
    EXPECT_NEAR(bar->sizeDelta.x, -200, 1e-3f);
}

TEST_F(UiFixture, ScaleAndRotationAboutThePivot) {
    RectTransform* e = element("e", nullptr, {100, 50}, {200, 0});
    e->setLocalScale({2, 2, 1});
    e->rotation = 90.0f;
    // Screen 1920x1080 at scale 1: the pivot sits at the centre + (200, 0).
    expectNear(e->worldPosition(), {1160, 540}, "pivot");
    auto c = e->worldCorners();
    // Bottom left corner (-50, -25) scaled to (-100, -50) and turned 90° to (50, -100).
    expectNear(c[0], {1160 + 50, 540 - 100}, "rotated corner");
    EXPECT_TRUE(e->containsScreenPoint({1160 + 40, 540 + 90}));
    EXPECT_FALSE(e->containsScreenPoint({1160 + 90, 540}));
    expectNear(e->screenToLocal({1160 + 50, 540 - 100}), {-50, -25}, "inverse");
    // Zero scale: nothing is inside and nothing breaks.
    e->setLocalScale({0, 0, 0});
    EXPECT_FALSE(e->containsScreenPoint({1160, 540}));
}

TEST_F(UiFixture, ScreenToCanvasRoundTrip) {
    ui.setScreenSize({1280, 720});
    Vec2 u = canvas->screenToCanvas({640, 360});
    expectNear(u, {0, 0}, "centre");
    expectNear(canvas->canvasToScreen({960, 540}), {1280, 720}, "corner");
    expectNear(canvas->screenToCanvas({0, 0}), {-960, -540}, "origin");
}
