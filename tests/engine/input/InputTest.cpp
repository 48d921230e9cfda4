// Input state across frames, driven by the scripted backend.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace eng {
namespace {

// Drives Input through a scripted backend: a test queues device events with script(), frame() runs
// one update that takes them in, and the assertions then read the resulting state. Down, up,
// delta, scroll and typed text belong to a single update, while held keys and buttons carry over,
// so the number of frame() calls between a script step and a read is part of what is tested. One
// test swaps in QuickTapBackend to deliver two events in one poll, and the last one lets a World
// do the updating.
class InputTest : public ::testing::Test {
protected:
    Input in;
    // scripted() returns null once a different backend is installed, so a test must not call this
    // after setBackend with another type.
    ScriptedInput& script() { return *in.scripted(); }
    // The default step matters to the axis tests: smoothing moves an axis by 3 per second, so one
    // frame of 0.1 s changes it by 0.3.
    void frame(float dt = 0.1f) { in.update(dt); }
};

TEST_F(InputTest, KeyHeldPressedAndReleasedFrames) {
    script().pressKey(Key::F);
    frame();
    EXPECT_TRUE(in.key(Key::F));
    EXPECT_TRUE(in.keyDown(Key::F));
    EXPECT_FALSE(in.keyUp(Key::F));
    // Nothing is queued here; the update alone has to end the down edge while the held state
    // stays.
    frame();
    EXPECT_TRUE(in.key(Key::F));
    EXPECT_FALSE(in.keyDown(Key::F));
    script().releaseKey(Key::F);
    frame();
    EXPECT_FALSE(in.key(Key::F));
    EXPECT_TRUE(in.keyUp(Key::F));
    frame();
    EXPECT_FALSE(in.keyUp(Key::F));
    EXPECT_FALSE(in.key(Key::None));
}

// A scripted tap spreads over two updates: the press is seen in the first and the release in the
// second. QuickTapBackend below covers the case where both arrive in one.
TEST_F(InputTest, TapLastsExactlyOneFrame) {
    script().tapKey(Key::G);
    frame();
    EXPECT_TRUE(in.keyDown(Key::G));
    EXPECT_TRUE(in.key(Key::G));
    frame();
    EXPECT_FALSE(in.key(Key::G));
    EXPECT_TRUE(in.keyUp(Key::G));
    frame();
    EXPECT_FALSE(in.keyUp(Key::G));
}

// A paused game's menu alone reads the keyboard: the other keys read as up, in the axes too, and a
// key held all along is held again afterwards without a second press.
TEST_F(InputTest, LimitedKeysLetOnlyTheGivenOnesThrough) {
    // D goes down before the limit is set, to have a key that is held right across it.
    script().pressKey(Key::D);
    frame();
    in.limitKeysTo({Key::Escape});
    script().pressKey(Key::F);
    script().pressKey(Key::Escape);
    frame();
    struct Case {
        const char* what;
        bool read;
        bool expected;
    };
    // The reads happen while this table is built, so it has to stay after frame() and before the
    // Escape release.
    const Case limited[] = {
        {"F pressed while limited", in.keyDown(Key::F) || in.key(Key::F), false},
        {"D held from before", in.key(Key::D), false},
        {"Horizontal from D", in.axisRaw("Horizontal") != 0.0f, false},
        {"any key", in.anyKeyDown(), true},  // Escape
        {"Escape", in.keyDown(Key::Escape) && in.key(Key::Escape), true},
    };
    for (const Case& c : limited) EXPECT_EQ(c.read, c.expected) << c.what;
    // The limit still applies here, so this also checks that a key let through reports its
    // release.
    script().releaseKey(Key::Escape);
    frame();
    EXPECT_TRUE(in.keyUp(Key::Escape));
    in.unlimitKeys();
    frame();
    EXPECT_TRUE(in.key(Key::D));
    EXPECT_TRUE(in.key(Key::F));
    // F went down under the limit. Afterwards it reads as held but gives no down edge, so a press
    // made in the menu does not trigger an action once the game resumes.
    EXPECT_FALSE(in.keyDown(Key::F));
    EXPECT_EQ(in.axisRaw("Horizontal"), 1.0f);
}

// Delivers one quick press and release of Space in a single poll.
class QuickTapBackend final : public InputBackend {
public:
    // Input polls this once per update. The flag makes later polls deliver nothing, so the tap is
    // not repeated.
    void pump(Input& in) override {
        if (done_) return;
        in.feedKey(Key::Space, true);
        in.feedKey(Key::Space, false);
        done_ = true;
    }
    const char* name() const override { return "quick"; }

private:
    bool done_ = false;
};

TEST_F(InputTest, PressAndReleaseBetweenTwoPollsIsStillSeen) {
    // A very short press that starts and ends between two frames must not be lost.
    in.setBackend(std::make_unique<QuickTapBackend>());
    EXPECT_EQ(in.scripted(), nullptr);
    frame();
    // Both edges show in the same frame while the held state is already false; code that only
    // looks at key() would miss such a tap.
    EXPECT_TRUE(in.keyDown(Key::Space));
    EXPECT_TRUE(in.keyUp(Key::Space));
    EXPECT_FALSE(in.key(Key::Space));
}

TEST(KeyNames, RoundTripIgnoringCase) {
    // Each value from 1 up to Count needs a name of its own: if two keys shared one, the lookup
    // could return only one of them and the other would fail here.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k)
        EXPECT_EQ(keyFromName(keyName(static_cast<Key>(k))), static_cast<Key>(k));
    EXPECT_EQ(keyFromName("leftshift"), Key::LeftShift);
    EXPECT_EQ(keyFromName("ESCAPE"), Key::Escape);
    EXPECT_EQ(keyFromName("nope"), Key::None);
}

TEST_F(InputTest, HorizontalAxisSmoothsSnapsAndFallsBack) {
    script().pressKey(Key::D);
    frame(0.1f);
    // 0.1 s at 3 per second gives 0.3, while the raw value jumps to 1 at once.
    EXPECT_NEAR(in.axis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_EQ(in.axisRaw("Horizontal"), 1.0f);
    // Five more frames would add up to 1.8; the axis has to stop at 1.
    for (int i = 0; i < 5; ++i) frame(0.1f);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f);
    // The opposite direction goes straight through zero instead of slowly back across it.
    script().releaseKey(Key::D);
    // Both changes land in one update. Moving back from 1 at the normal rate would give 0.7;
    // restarting from zero gives -0.3.
    script().pressKey(Key::Left);
    frame(0.1f);
    EXPECT_NEAR(in.axis("Horizontal"), -0.3f, 1e-5f);
    EXPECT_EQ(in.axisRaw("Horizontal"), -1.0f);
    // With no key held the axis returns to zero at the same rate: -0.3 + 0.3 = 0.
    script().releaseKey(Key::Left);
    frame(0.1f);
    EXPECT_NEAR(in.axis("Horizontal"), 0.0f, 1e-5f);
    EXPECT_EQ(in.axisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, VerticalAxisFromArrowsAndWasdTogether) {
    script().pressKey(Key::W);
    script().pressKey(Key::Up);
    // A full second allows a change of 3, so smoothing reaches its end in one frame and does not
    // blur the result.
    frame(1.0f);
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 1.0f);  // both keys of a direction count once
    // W and Up are both still down against S alone. The result is 0 and not 1, so directions are
    // compared, not numbers of keys.
    script().pressKey(Key::S);
    frame(1.0f);
    EXPECT_EQ(in.axisRaw("Vertical"), 0.0f);  // opposite directions cancel
}

TEST_F(InputTest, ScriptedAxisOverridesUntilCleared) {
    // A scripted value skips smoothing: it reads 0.5 after a frame that could have moved a
    // key-driven axis only to 0.3, and it stays without being set again.
    script().setAxis("Vertical", 0.5f);
    frame();
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.5f);
    EXPECT_FLOAT_EQ(in.axisRaw("Vertical"), 0.5f);
    frame();
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.5f);
    script().clearAxis("Vertical");
    // The axis drops to 0 in one 0.1 s frame, where a smoothed fall from 0.5 would still read 0.2.
    frame();
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.0f);
}

TEST_F(InputTest, UnknownAxisReadsZeroAndWarnsOnce) {
    // The capture has to open before the first read, because that is the one that logs.
    LogCapture cap;
    EXPECT_EQ(in.axis("Jump"), 0.0f);
    EXPECT_EQ(in.axis("Jump"), 0.0f);
    EXPECT_EQ(cap.count("Input: unknown axis 'Jump'"), 1);
}

TEST_F(InputTest, MouseButtonsPositionDeltaAndScroll) {
    // This frame gives the delta a known start: (110, 45) - (100, 50) = (10, -5).
    script().setMousePosition({100, 50});
    frame();
    script().setMousePosition({110, 45});
    script().pressMouse(MouseButton::Left);
    script().scroll({0, 2});
    frame();
    EXPECT_EQ(in.mousePosition(), Vec2(110, 45));
    EXPECT_EQ(in.mouseDelta(), Vec2(10, -5));
    EXPECT_TRUE(in.mouseButtonDown(0));
    EXPECT_TRUE(in.mouseButton(MouseButton::Left));
    EXPECT_FLOAT_EQ(in.axis("Mouse ScrollWheel"), 2.0f);
    // Mouse axes are scaled: 10 pixels read as 1.0, whereas the wheel passes its 2 through
    // unchanged.
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 1.0f);
    // An update without events clears delta, scroll and the down edge, but the button remains
    // held.
    frame();
    EXPECT_EQ(in.mouseDelta(), Vec2(0, 0));
    EXPECT_EQ(in.scrollDelta(), Vec2(0, 0));
    EXPECT_FALSE(in.mouseButtonDown(0));
    EXPECT_TRUE(in.mouseButton(0));
    EXPECT_FALSE(in.mouseButton(7));
}

TEST_F(InputTest, TouchPhasesAcrossFrames) {
    script().touchDown(77, {600, 300});
    frame();
    // touch(0) is null when there is no touch, so the count is asserted before the pointer is
    // used.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Began);
    // The backend's id 77 is not passed on; the game sees a small number starting at 0.
    EXPECT_EQ(in.touch(0)->fingerId, 0);
    frame();
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Stationary);
    script().touchMove(77, {610, 290});
    frame();
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0)->deltaPosition, Vec2(10, -10));
    EXPECT_EQ(in.touch(0)->startPosition, Vec2(600, 300));
    script().touchUp(77);
    // A lifted finger stays in the list for one more frame to report Ended, and is gone in the
    // next.
    frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_EQ(in.touch(0), nullptr);
}

TEST_F(InputTest, FingerIdsAreSmallAndReusedOnlyAfterTheFingerLeft) {
    script().touchDown(1000, {10, 10});
    script().touchDown(2000, {20, 20});
    frame();
    EXPECT_EQ(in.touch(0)->fingerId, 0);
    EXPECT_EQ(in.touch(1)->fingerId, 1);
    script().touchUp(1000);
    // The first frame reports Ended and the second drops the touch; only then is id 0 free again.
    frame();
    frame();
    ASSERT_EQ(in.touchCount(), 1);
    // touch() takes a position in the list, not an id: the remaining finger moves to position 0
    // but keeps id 1.
    EXPECT_EQ(in.touch(0)->fingerId, 1);
    script().touchDown(3000, {30, 30});
    frame();
    ASSERT_NE(in.touchById(0), nullptr);
    EXPECT_EQ(in.touchById(0)->position, Vec2(30, 30));
}

TEST_F(InputTest, TapWithinOneFrameReportsBeganThenEnded) {
    script().touchDown(5, {700, 100});
    // Unlike a key, a touch has one phase per frame, so the release is held back to the next
    // update and Began is not lost.
    script().touchUp(5);
    frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Began);
    frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, CancelledTouchAndReleaseAll) {
    script().touchDown(1, {1, 1});
    frame();
    script().touchCancel(1);
    frame();
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Cancelled);
    script().touchDown(2, {5, 5});
    script().pressKey(Key::W);
    frame();
    frame();
    // Takes effect at once: the reads below follow without another update.
    in.releaseAll();
    EXPECT_FALSE(in.key(Key::W));
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Cancelled);
}

TEST_F(InputTest, MouseEmulatesOneFingerWhenAsked) {
    in.mouseEmulatesTouch = true;
    script().setMousePosition({900, 400});
    script().pressMouse(MouseButton::Left);
    frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Began);
    script().setMousePosition({920, 400});
    frame();
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0)->deltaPosition, Vec2(20, 0));
    script().releaseMouse(MouseButton::Left);
    frame();
    EXPECT_EQ(in.touch(0)->phase, TouchPhase::Ended);

    in.mouseEmulatesTouch = false;
    // Lets the ended touch leave the list, so the count below can only come from the new press.
    frame();
    script().pressMouse(MouseButton::Left);
    frame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(InputTest, TextTypedOnlyInItsFrame) {
    script().typeText("سلام");
    // Text from several calls within a frame is joined in the order it was typed.
    script().typeText("!");
    frame();
    EXPECT_EQ(in.textTyped(), "سلام!");
    frame();
    EXPECT_EQ(in.textTyped(), "");
}

TEST_F(InputTest, GamepadFeedsKeysAndAxes) {
    script().setGamepadConnected(true);
    script().pressGamepad(GamepadButton::East);
    script().setGamepadAxis(GamepadAxis::LeftY, 0.6f);
    script().setGamepadAxis(GamepadAxis::LeftX, 0.1f);  // inside the dead zone
    frame();
    EXPECT_TRUE(in.gamepadConnected());
    EXPECT_TRUE(in.keyDown(Key::F));  // East is bound to F (enter or leave a car)
    EXPECT_TRUE(in.gamepadButtonDown(GamepadButton::East));
    // A stick value is rescaled past its dead zone and not smoothed; smoothing would have allowed
    // only 0.3 in this frame.
    EXPECT_NEAR(in.axis("Vertical"), 0.5f, 1e-5f);  // (0.6 - 0.2) / 0.8
    EXPECT_NEAR(in.axisRaw("Vertical"), 0.5f, 1e-5f);
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    // A key held on the keyboard too does not go down a second time.
    script().pressKey(Key::F);
    frame();
    EXPECT_FALSE(in.keyDown(Key::F));
    // F now has two holders, and letting go of one neither releases the key nor reports an up
    // edge. That comes with the last holder.
    script().releaseGamepad(GamepadButton::East);
    frame();
    EXPECT_TRUE(in.key(Key::F));
    EXPECT_FALSE(in.keyUp(Key::F));
    script().releaseKey(Key::F);
    frame();
    EXPECT_TRUE(in.keyUp(Key::F));
    // The script never recentres LeftY; disconnecting alone must stop it from driving the axis.
    script().setGamepadConnected(false);
    frame();
    EXPECT_EQ(in.axis("Vertical"), 0.0f);
}

TEST_F(InputTest, UnboundGamepadButtonHoldsNoKey) {
    // Unbinding removes only the link to a key; the button itself can still be read.
    in.unbindGamepadButton(GamepadButton::South);
    script().pressGamepad(GamepadButton::South);
    frame();
    EXPECT_TRUE(in.gamepadButton(GamepadButton::South));
    EXPECT_FALSE(in.key(Key::Space));
}

TEST(InputWorld, SystemPollsEachFrameOnRealTimeEvenWhenPaused) {
    World world;
    Input& in = world.system<Input>();
    // With game time stopped the axis still climbs 0.3 per frame, so Input must be given the
    // unscaled frame time.
    world.clock().timeScale = 0.0f;
    in.scripted()->pressKey(Key::D);
    world.frame(0.1f);
    EXPECT_TRUE(in.keyDown(Key::D));
    EXPECT_NEAR(in.axis("Horizontal"), 0.3f, 1e-5f);
    world.frame(0.1f);
    EXPECT_FALSE(in.keyDown(Key::D));
    EXPECT_NEAR(in.axis("Horizontal"), 0.6f, 1e-5f);
}

}  // namespace
}  // namespace eng
