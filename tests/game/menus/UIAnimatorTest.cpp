// The interface animation kit: panel open/close restore, stagger timing, badges, button feel and
// the sliding banner, all on the real clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/menus/PanelSlideAnimator.h"
#include "game/menus/UIAnimator.h"
#include "game/menus/UIButtonJuice.h"
#include "tests/support/FrameStepping.h"

using namespace eng;
using taxi::PanelSlideAnimator;
using taxi::UIAnimator;
using taxi::UIButtonJuice;

namespace {

// Tests the animations by starting one, stepping the world for a known time and reading the pose
// back. AnimKit holds the world and one canvas; element() hangs rectangles in it. Time moves only
// through run() or world.frame(), so a value read straight after a UIAnimator call is the start
// pose which that call set itself. Many samples come in pairs around the end of a phase, which
// bounds its length. JuiceTest adds buttons and hands pointer samples directly to the UiSystem.
void expectVec(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// Keep world declared before ui: members are initialised in declaration order, and ui refers to a
// system inside world. Scene objects are created through the world and held here as plain
// pointers, so none may be used after the fixture is gone.
class AnimKit : public ::testing::Test {
protected:
    AnimKit() : ui(world.system<UiSystem>()) {
        ui.useInput = false;
        // The pointer positions in the tests follow from this size: an element at anchoredPosition
        // (0, 0) is centred on (960, 540), and one at x = -400 on 960 - 400 = 560.
        ui.setScreenSize({1920, 1080});
        canvasObj = world.createObject("Canvas");
        canvasObj->addComponent<Canvas>();
        // The kit must work while the game is paused.
        world.clock().timeScale = 0.0f;
    }
    // A null parent means the canvas. The position is left at its default, so a test that cares
    // about the rest place must set it before starting an animation.
    RectTransform* element(const char* name, SceneObject* parent = nullptr, Vec2 size = {400, 300}) {
        SceneObject* o = world.createObject(name, parent ? parent : canvasObj);
        auto* rt = o->addComponent<RectTransform>();
        rt->sizeDelta = size;
        return rt;
    }
    void run(float seconds, float dt = 0.01f) { testutil::runSeconds(world, seconds, dt); }
    // element() adds no FadeGroup, so ask for it only after a UIAnimator call has been made on the
    // panel.
    FadeGroup* group(RectTransform* rt) { return rt->object().getComponent<FadeGroup>(); }

    World world;
    UiSystem& ui;
    SceneObject* canvasObj;
};

// Each case gives the scale before opening and the scale expected at the end. A panel left at
// scale zero has no usable size to return to, so it must end at one; 1.2 must survive as it is.
TEST_F(AnimKit, PanelOpenEndsAtTheBaseScaleAndTheRestPosition) {
    struct Case {
        Vec3 startScale;
        Vec3 endScale;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}}, {{1.2f, 1.2f, 1.2f}, {1.2f, 1.2f, 1.2f}}, {{1, 1, 1}, {1, 1, 1}}};
    for (const Case& c : cases) {
        RectTransform* p = element("panel");
        p->setLocalScale(c.startScale);
        p->anchoredPosition = {10, 20};
        UIAnimator::PanelOpen(p, 0.0f);
        FadeGroup* g = group(p);
        ASSERT_NE(g, nullptr);
        // The start pose is relative to the final scale: 1.2 gives 0.96, and the zero case gives
        // 0.8, not 0.
        expectVec(p->localScale(), c.endScale * 0.8f);
        EXPECT_EQ(p->rotation, -3.0f);
        // Only y is shifted, from 20 to 60, so the panel rises or drops 40 units into place while
        // x stays at 10.
        EXPECT_EQ(p->anchoredPosition, Vec2(10, 60));
        EXPECT_EQ(g->alpha, 0.0f);
        EXPECT_FALSE(g->touchable());
        // Not touchable at 0.2 s but touchable at 0.3 s: the fade ends between the two samples,
        // while the movement may go on until 0.6 s.
        run(0.2f);
        EXPECT_FALSE(g->touchable());  // not before the fade-in is over
        run(0.1f);
        EXPECT_TRUE(g->touchable());
        EXPECT_EQ(g->alpha, 1.0f);
        run(0.3f);
        expectVec(p->localScale(), c.endScale);
        EXPECT_NEAR(p->rotation, 0.0f, 1e-5f);
        EXPECT_NEAR(p->anchoredPosition.x, 10, 1e-4f);
        EXPECT_NEAR(p->anchoredPosition.y, 20, 1e-4f);
        EXPECT_FALSE(world.system<Tweens>().isTweening(&p->object()));
    }
}

// The start pose has to be applied at the call and not when the delay ends, or the panel would
// show at full size for 0.3 s and then jump. The samples fall at 0.25 s, 0.35 s and 0.95 s.
TEST_F(AnimKit, PanelOpenWithADelayHoldsTheStartPoseUntilThen) {
    RectTransform* p = element("panel");
    UIAnimator::PanelOpen(p, 0.3f);
    run(0.25f);
    expectVec(p->localScale(), {0.8f, 0.8f, 0.8f});
    EXPECT_EQ(group(p)->alpha, 0.0f);
    run(0.1f);
    EXPECT_GT(p->localScale().x, 0.8f);
    run(0.6f);
    expectVec(p->localScale(), {1, 1, 1});
}

// The close begins 0.15 s into the open, when scale, position and alpha are all between values. It
// must return to the pose from before the open, not to the one it found.
TEST_F(AnimKit, ClosingMidOpenStopsTheOpenAndRestoresTheRestPose) {
    RectTransform* p = element("panel");
    p->anchoredPosition = {0, 100};
    UIAnimator::PanelOpen(p, 0.0f);
    run(0.15f);
    int done = 0;
    UIAnimator::PanelClose(p, [&] { ++done; });
    // Touch is refused at once, before a single frame has run, so a second tap cannot get in.
    EXPECT_FALSE(group(p)->touchable());
    run(0.1f);
    EXPECT_LT(group(p)->alpha, 1.0f);
    EXPECT_EQ(done, 0);
    run(0.2f);
    EXPECT_EQ(done, 1);
    // Back where it belongs, fully visible and touchable again (the caller hides it).
    EXPECT_EQ(p->localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(p->anchoredPosition, Vec2(0, 100));
    EXPECT_EQ(p->rotation, 0.0f);
    EXPECT_EQ(group(p)->alpha, 1.0f);
    EXPECT_TRUE(group(p)->touchable());
    // The open animation is gone: nothing moves any more.
    run(0.5f);
    EXPECT_EQ(p->localScale(), Vec3(1, 1, 1));
    // The callback must fire once per close, however long the world runs on.
    EXPECT_EQ(done, 1);
}

// A tap on a panel never reaches the button under it: not while the panel fades in, not once it is
// open, not while it closes (a double tap on its close button); the panel's own button answers only
// once it is open. Once hidden, the button under it answers again.
TEST_F(AnimKit, APanelTakesThePointerWhileOpeningOpenAndClosing) {
    std::vector<std::string> clicks;
    // name is captured by value because the handler runs long after this lambda has returned; the
    // pointer stays good since the callers pass string literals.
    auto button = [&](const char* name, SceneObject* parent, Vec2 size) {
        RectTransform* rt = element(name, parent, size);
        rt->object().addComponent<Image>();
        rt->object().addComponent<Button>()->onClick.add([&clicks, name] { clicks.push_back(name); });
    };
    // Created before the panel so that the panel lies over it. Both are 400 wide and centred, so
    // this button spans x = 760 to 1160.
    button("under", nullptr, {400, 100});
    RectTransform* panel = element("panel");
    panel->object().addComponent<Image>();
    button("close", &panel->object(), {100, 50});
    // Press and release go in as two separate passes with the same pointer id and position.
    auto tap = [&](Vec2 at) {
        ui.processPointers({{0, at, true, true, false, {}}});
        ui.processPointers({{0, at, false, false, true, {}}});
    };
    // The close button is 100 wide and spans x = 910 to 1010, so 1100 misses it but still hits the
    // panel and the button underneath.
    const Vec2 centre{960, 540}, panelOnly{1100, 540};  // the close button, and beside it

    UIAnimator::PanelOpen(panel, 0.0f);
    run(0.1f);
    tap(centre);
    tap(panelOnly);
    EXPECT_TRUE(clicks.empty());
    run(0.6f);
    tap(panelOnly);
    EXPECT_TRUE(clicks.empty());
    tap(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"close"}));
    // The callback hides the panel. Without that the finished close would leave it visible and
    // touchable again, and the last tap would not reach the button below.
    UIAnimator::PanelClose(panel, [&] { panel->object().setActive(false); });
    // Tapped before any frame has run, to show that closing blocks the panel's own button from the
    // moment of the call.
    tap(centre);
    run(0.1f);
    tap(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"close"}));
    run(0.3f);
    tap(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"close", "under"}));
}

// A call that cuts another one short (a double tap, a close and a quick reopen) still leaves the
// panel exactly at its rest pose, never at a mid-animation pose.
TEST_F(AnimKit, InterruptedAnimationsEndExactlyAtTheRestPose) {
    enum Call { Open, Close, Bounce };
    // The last call of every sequence is followed by a full second, enough for it to finish; the
    // shorter times before it are the interruptions.
    struct Case {
        const char* name;
        std::vector<std::pair<Call, float>> calls;  // each call, then the seconds run after it
    } cases[] = {
        {"open twice", {{Open, 0.1f}, {Open, 1.0f}}},
        {"open three times", {{Open, 0.05f}, {Open, 0.2f}, {Open, 1.0f}}},
        {"close mid-open, reopen", {{Open, 0.15f}, {Close, 0.1f}, {Open, 1.0f}}},
        {"close twice", {{Close, 0.1f}, {Close, 1.0f}}},
        {"open, then close to the end", {{Open, 0.1f}, {Close, 1.0f}}},
        {"bounce twice", {{Bounce, 0.1f}, {Bounce, 1.0f}}},
        {"bounce mid-open", {{Open, 0.1f}, {Bounce, 1.0f}}},
        {"open after it settled", {{Open, 1.0f}, {Open, 1.0f}}},
    };
    for (const Case& c : cases) {
        RectTransform* p = element("panel");
        // Scale and position differ from the defaults so that a wrongly remembered pose shows. An
        // open starts 40 units higher, at y = -10; if a second open took that for the rest place,
        // the panel would not come back to -50.
        p->setLocalScale({1.2f, 1.2f, 1.2f});
        p->anchoredPosition = {30, -50};
        for (auto [call, seconds] : c.calls) {
            if (call == Open) UIAnimator::PanelOpen(p, 0.0f);
            if (call == Close) UIAnimator::PanelClose(p);
            if (call == Bounce) UIAnimator::PopupBounce(p, 0.0f);
            run(seconds);
        }
        // Proves the pose read below is final and not a passing value.
        EXPECT_FALSE(world.system<Tweens>().isTweening(&p->object())) << c.name;
        expectVec(p->localScale(), {1.2f, 1.2f, 1.2f}, 1e-6f);
        EXPECT_NEAR(p->anchoredPosition.x, 30, 1e-5f) << c.name;
        EXPECT_NEAR(p->anchoredPosition.y, -50, 1e-5f) << c.name;
        EXPECT_NEAR(p->rotation, 0.0f, 1e-5f) << c.name;
        // The pose is taken afresh once at rest: a panel moved afterwards opens at its new place.
        p->anchoredPosition = {0, 0};
        UIAnimator::PanelOpen(p, 0.0f);
        run(1.0f);
        // A pose kept from the calls above would bring the panel back to -50 here.
        EXPECT_NEAR(p->anchoredPosition.y, 0, 1e-5f) << c.name;
    }
}

// With no panel there is nothing to wait for, so the callback runs inside the call itself; a
// caller that goes on from the callback is not left hanging. The other null calls have no result
// to check and need only return.
TEST_F(AnimKit, CloseOfAMissingPanelStillCompletesAndAnUnhiddenPanelSnapsBack) {
    int done = 0;
    UIAnimator::PanelClose(nullptr, [&] { ++done; });
    EXPECT_EQ(done, 1);
    UIAnimator::PanelClose(nullptr, nullptr);
    UIAnimator::PanelOpen(nullptr, 0.0f);
    UIAnimator::PopupBounce(nullptr, 0.0f);
    UIAnimator::StaggerIn(nullptr, {"a"}, 0.1f);
    UIAnimator::JuiceAllButtons(nullptr);
    UIAnimator::PulseAllBadges(nullptr, "Badge");
    UIAnimator::BadgePulse(nullptr);

    RectTransform* p = element("panel");
    UIAnimator::PanelClose(p);
    run(0.2f);  // ease-in-back first swells a little, then shrinks
    EXPECT_LT(p->localScale().x, 1.0f);
    // 0.26 s after the call the close is over, and with no callback to hide it the panel is back
    // at full scale and alpha.
    run(0.06f);
    EXPECT_EQ(group(p)->alpha, 1.0f);
    EXPECT_EQ(p->localScale(), Vec3(1, 1, 1));
}

// The delay counts the elements found, not the names given. Garage is fourth in the list but
// second found, so it starts after 0.05 s and not after 3 x 0.05 = 0.15 s.
TEST_F(AnimKit, StaggerSkipsMissingNamesWithoutAddingDelay) {
    RectTransform* parent = element("menu");
    RectTransform* a = element("Play", &parent->object());
    world.createObject("Plain", &parent->object());  // not an interface element
    RectTransform* c = element("Garage", &parent->object());
    UIAnimator::StaggerIn(parent, {"Play", "Missing", "Plain", "Garage"}, 0.05f);
    // Both start from the open pose.
    expectVec(a->localScale(), {0.8f, 0.8f, 0.8f});
    expectVec(c->localScale(), {0.8f, 0.8f, 0.8f});
    run(0.04f);
    EXPECT_GT(a->localScale().x, 0.8f);
    expectVec(c->localScale(), {0.8f, 0.8f, 0.8f});
    // 0.06 s in all: past Garage's 0.05 s, yet well short of the 0.15 s it would get if skipped
    // names counted.
    run(0.02f);
    EXPECT_GT(c->localScale().x, 0.8f);
    run(1.0f);
    expectVec(c->localScale(), {1, 1, 1});
}

TEST_F(AnimKit, PopupBounceOvershootsThenSettles) {
    RectTransform* p = element("popup");
    p->setLocalScale({2, 2, 2});
    UIAnimator::PopupBounce(p, 0.1f);
    EXPECT_EQ(p->localScale(), Vec3(0, 0, 0));
    EXPECT_EQ(group(p)->alpha, 0.0f);
    // Still exactly zero when the delay has just run out; growth begins with a later frame.
    run(0.1f);
    EXPECT_EQ(p->localScale(), Vec3(0, 0, 0));
    float peak = 0;
    // Stepped frame by frame because the peak falls between start and end, where a single run()
    // would pass over it.
    for (int i = 0; i < 60; ++i) {
        world.frame(0.01f);
        peak = std::max(peak, p->localScale().x);
    }
    // 1.15 × the base scale, overshot once more by ease-out-back.
    EXPECT_GT(peak, 2.3f);
    // Ease-out-back overshoots by about a tenth, so 2.3 peaks near 2.53.
    EXPECT_LT(peak, 2.6f);
    expectVec(p->localScale(), {2, 2, 2});
    EXPECT_EQ(group(p)->alpha, 1.0f);
}

TEST_F(AnimKit, BadgesSettleAtOneAndPulseAroundIt) {
    RectTransform* root = element("root");
    RectTransform* badge = element("Badge", &root->object(), {40, 40});
    // Unlike panels, badges do not return to the scale they had: from 2 this one must settle at 1.
    badge->setLocalScale({2, 2, 2});
    RectTransform* hidden = element("Badge", &root->object(), {40, 40});
    hidden->object().setActive(false);
    UIAnimator::PulseAllBadges(root, "Badge");
    EXPECT_EQ(badge->localScale(), Vec3(0, 0, 0));
    // An inactive badge is found and prepared too, so it is set to zero like the visible one.
    EXPECT_EQ(hidden->localScale(), Vec3(0, 0, 0));
    run(0.3f);
    expectVec(badge->localScale(), {1, 1, 1});
    run(1.9f);  // the pulse waits two seconds
    expectVec(badge->localScale(), {1, 1, 1}, 0.01f);
    // Both start outside the possible range so that the first sample replaces them. Three seconds
    // of frames are sampled, and the low of 1 shows that the pulse only swells.
    float lo = 10, hi = 0;
    for (int i = 0; i < 300; ++i) {
        world.frame(0.01f);
        lo = std::min(lo, badge->localScale().x);
        hi = std::max(hi, badge->localScale().x);
    }
    EXPECT_NEAR(lo, 1.0f, 0.01f);
    EXPECT_NEAR(hi, 1.12f, 0.01f);
}

class JuiceTest : public AnimKit {
protected:
    Button* button(const char* name, Vec2 pos) {
        RectTransform* rt = element(name, nullptr, {200, 100});
        rt->anchoredPosition = pos;
        rt->object().addComponent<Image>();
        return rt->object().addComponent<Button>();
    }
    // Takes several samples at once, so two fingers can act in the same pass.
    void pointers(std::vector<UiSystem::PointerSample> s) { ui.processPointers(s); }
};

// b is the control: its finger stays down after the drag while a's lifts. If the release played a
// second bounce, the two scales would part.
TEST_F(JuiceTest, DraggingOffBouncesOnceAndReleasingAfterwardsPlaysNothing) {
    Button* a = button("a", {-400, 0});
    Button* b = button("b", {400, 0});
    // Indexing with [0] and taking the address gives back the pointer getComponent returned.
    // Starting from the canvas reaches both buttons.
    UIAnimator::JuiceAllButtons(&canvasObj->getComponent<RectTransform>()[0]);
    auto* ja = a->object().getComponent<UIButtonJuice>();
    auto* jb = b->object().getComponent<UIButtonJuice>();
    ASSERT_NE(ja, nullptr);
    ASSERT_NE(jb, nullptr);
    // Both pressed, both dragged off; only a's finger lifts afterwards.
    pointers({{0, {560, 540}, true, true, false, {}}, {1, {1360, 540}, true, true, false, {}}});
    EXPECT_TRUE(ja->pressed);
    run(0.1f);
    expectVec(a->object().localScale(), {0.92f, 0.92f, 0.92f});
    // y = 900 is 360 away from the centre, far beyond the half height of 50. Leaving the button
    // ends the press though the finger is still down.
    pointers({{0, {560, 900}, true, false, false, {}}, {1, {1360, 900}, true, false, false, {}}});
    EXPECT_FALSE(ja->pressed);
    // Puts the release in the middle of the bounce, where a restart would be visible.
    run(0.05f);
    pointers({{0, {560, 900}, false, false, true, {}}, {1, {1360, 900}, true, false, false, {}}});
    for (int i = 0; i < 30; ++i) {
        world.frame(0.01f);
        ASSERT_EQ(a->object().localScale(), b->object().localScale()) << i;
    }
    expectVec(a->object().localScale(), {1, 1, 1});
}

TEST_F(JuiceTest, PressFeelAlsoOnDisabledButtonsAndDisablingRestoresTheScale) {
    Button* a = button("a", {0, 0});
    a->interactable = false;
    // The scale must be set before the component is added, since baseScale is taken from it then.
    a->object().setLocalScale({1.5f, 1.5f, 1.5f});
    auto* j = a->object().addComponent<UIButtonJuice>();
    EXPECT_EQ(j->baseScale, Vec3(1.5f, 1.5f, 1.5f));
    pointers({{0, {960, 540}, true, true, false, {}}});
    run(0.04f);
    EXPECT_LT(a->object().localScale().x, 1.5f);
    // Deactivated in the middle of the press. Scale and pressed state must be put right at once,
    // as the next line runs no frame.
    a->object().setActive(false);
    EXPECT_EQ(a->object().localScale(), Vec3(1.5f, 1.5f, 1.5f));
    EXPECT_FALSE(j->pressed);
    // No leftover tween may move the scale afterwards.
    run(0.2f);
    EXPECT_EQ(a->object().localScale(), Vec3(1.5f, 1.5f, 1.5f));
}

TEST_F(JuiceTest, JuiceAllButtonsReachesInactiveButtonsOnce) {
    RectTransform* root = element("root");
    Button* b = button("b", {0, 0});
    b->object().setParent(&root->object(), false);
    b->object().setActive(false);
    UIAnimator::JuiceAllButtons(root);
    UIAnimator::JuiceAllButtons(root);
    // Zero would mean inactive buttons are missed, two that a repeated call adds the component
    // again.
    EXPECT_EQ(b->object().getComponents<UIButtonJuice>().size(), 1u);
}

// The rest position is taken when the component is added, so the banner is placed at y = 300
// first.
TEST_F(AnimKit, BannerSlidesFromAboveTheTopEdgeAndHides) {
    RectTransform* banner = element("ride", nullptr, {600, 120});
    banner->anchoredPosition = {0, 300};
    auto* s = banner->object().addComponent<PanelSlideAnimator>();
    EXPECT_EQ(s->_restPos, Vec2(0, 300));
    // Canvas 1080 high: 300 + 540 + 60.
    EXPECT_EQ(s->GetTopOffscreenPos(), Vec2(0, 900));
    banner->object().setActive(false);
    // Hiding a banner that is already inactive must start no tween and must not wake it.
    s->HideAnimated();
    EXPECT_FALSE(banner->object().activeSelf());
    EXPECT_EQ(world.system<Tweens>().count(), 0);

    s->ShowAnimated();
    EXPECT_TRUE(banner->object().activeSelf());
    EXPECT_EQ(banner->anchoredPosition, Vec2(0, 900));
    run(0.2f);
    EXPECT_LT(banner->anchoredPosition.y, 900.0f);
    s->ShowAnimated();  // restarts from above
    EXPECT_EQ(banner->anchoredPosition, Vec2(0, 900));
    // Counted from the restart, not from the first show: the whole slide fits in 0.45 s.
    run(0.45f);
    EXPECT_NEAR(banner->anchoredPosition.y, 300.0f, 1e-3f);
    s->HideAnimated();
    run(0.45f);
    // The banner is switched off only at the end of the slide, and it stays parked at 900.
    EXPECT_FALSE(banner->object().activeSelf());
    EXPECT_NEAR(banner->anchoredPosition.y, 900.0f, 1e-3f);
}
