// Slider, joystick, input field and scrolling list behaviour.
#include <cmath>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScrollList.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/FrameStepping.h"

using namespace eng;
using uitest::UiFixture;

TEST_F(UiFixture, SliderFollowsTouchAndDragAndMovesItsFill) {
    RectTransform* rt = element("slider", nullptr, {400, 40});
    rt->object().addComponent<Image>();
    Slider* s = rt->object().addComponent<Slider>();
    RectTransform* fill = element("fill", &rt->object(), {0, 0});
    fill->fillParent();
    s->fillRect = fill;
    // The slider is 400 wide and the range is 300, so each unit of travel is worth 0.75: a touch
    // 300 along gives 225.
    s->minValue = 0;
    s->maxValue = 300;
    // Starts outside the 0..300 range, so a callback that never ran cannot pass for a real value.
    float changed = -1;
    s->onValueChanged.add([&](float v) { changed = v; });
    down({760 + 100, 540});  // a quarter along (slider spans 760..1160)
    EXPECT_NEAR(s->value(), 75, 1e-3f);
    EXPECT_NEAR(changed, 75, 1e-3f);
    move({760 + 300, 540});
    EXPECT_NEAR(s->value(), 225, 1e-3f);
    // The fill shows the value through its anchor, not its size: 225 / 300 = 0.75 of the parent's
    // width.
    EXPECT_NEAR(fill->anchorMax.x, 0.75f, 1e-5f);
    move({2000, 540});  // past the end
    EXPECT_EQ(s->value(), 300);
    up({2000, 540});
    s->wholeNumbers = true;
    s->setValue(12.6f);
    EXPECT_EQ(s->value(), 13);
    // NaN ends up as a plain number, here 0, which is also minValue.
    s->setValue(NAN);
    EXPECT_EQ(s->value(), 0);
    // A press at 960 is the middle of the slider and would give 150 if it still reacted.
    s->interactable = false;
    down({960, 540});
    EXPECT_EQ(s->value(), 0);
}

TEST_F(UiFixture, JoystickReadsDirectionWithDeadZoneAndReleases) {
    RectTransform* bg = element("stick", nullptr, {200, 200});
    bg->object().addComponent<Image>();
    Joystick* j = bg->object().addComponent<Joystick>();
    RectTransform* handle = element("handle", &bg->object(), {80, 80});
    handle->object().addComponent<Image>();
    j->handle = handle;
    j->deadZone = 0.1f;
    struct Case {
        Vec2 at;
        float h, v;
    };
    // Offsets are divided by 100, half the width of the 200 wide stick. The third case is (300,
    // 400) with length 500, cut back to (0.6, 0.8). The last has length 7.07, or 0.07, under the
    // dead zone of 0.1. The first stays at 0.5, so values outside the dead zone are not rescaled.
    const Case cases[] = {
        {{960 + 50, 540}, 0.5f, 0.0f},
        {{960, 540 - 100}, 0.0f, -1.0f},
        {{960 + 300, 540 + 400}, 0.6f, 0.8f},  // beyond the rim: unit length
        {{960 + 5, 540 + 5}, 0.0f, 0.0f},      // inside the dead zone
    };
    // Pointer 0 takes the stick at its centre and stays down through all the cases, so they are
    // steps of one drag.
    down({960, 540});
    for (const Case& c : cases) {
        move(c.at);
        EXPECT_NEAR(j->horizontal(), c.h, 1e-4f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(j->vertical(), c.v, 1e-4f) << c.at.x << "," << c.at.y;
    }
    move({960 + 100, 540});
    EXPECT_NEAR(handle->anchoredPosition.x, 100, 1e-3f);
    // A second finger does not take over.
    ui.processPointers(
        {{0, {960 + 100, 540}, true, false, false, {}}, {1, {960 - 100, 540}, true, true, false, {}}});
    EXPECT_NEAR(j->horizontal(), 1.0f, 1e-4f);
    // Letting go clears the direction and puts the handle back in the centre.
    up({960 + 100, 540});
    EXPECT_EQ(j->horizontal(), 0.0f);
    EXPECT_EQ(handle->anchoredPosition, Vec2(0, 0));
    EXPECT_FALSE(j->held());
}

TEST_F(UiFixture, InputFieldTypesUpToItsLimitAndEndsOnReturn) {
    // The fixture switches this off to feed pointers by hand. Here touches and keys come from the
    // scripted input instead, so they take effect only when a frame runs.
    ui.useInput = true;
    RectTransform* rt = element("field", nullptr, {400, 60});
    rt->object().addComponent<Image>();
    InputField* f = rt->object().addComponent<InputField>();
    RectTransform* tr = element("text", &rt->object(), {380, 50});
    Text* t = tr->object().addComponent<Text>();
    f->textComponent = t;
    f->characterLimit = 5;
    std::vector<std::string> ended;
    f->onEndEdit.add([&](const std::string& s) { ended.push_back(s); });
    ScriptedInput* in = world.system<Input>().scripted();
    // Press and release go into separate frames, so the field sees a whole tap before focus is
    // checked.
    in->touchDown(1, {960, 540});
    world.frame(0.016f);
    in->touchUp(1);
    world.frame(0.016f);
    world.frame(0.016f);
    ASSERT_TRUE(f->isFocused());
    EXPECT_TRUE(world.system<Input>().textInputActive());
    in->typeText("علی");  // three code points, six bytes
    world.frame(0.016f);
    EXPECT_EQ(f->text(), "علی");
    // The limit counts code points, not bytes: three are there already, so "ab" fits and "cd" is
    // dropped.
    in->typeText("abcd");
    world.frame(0.016f);
    EXPECT_EQ(f->text(), "علیab");
    // Backspace takes one code point and leaves four, which makes room for exactly one character
    // of the paste below.
    in->tapKey(Key::Backspace);
    world.frame(0.016f);
    EXPECT_EQ(f->text(), "علیa");
    EXPECT_EQ(t->text, "علیa");
    // Replaces the clipboard source, so the test decides what is pasted. Without its line break
    // the text is "xy", and only "x" fits.
    ui.clipboardText = [] { return std::string("x\ny"); };
    in->pressKey(Key::LeftControl);
    in->tapKey(Key::V);
    world.frame(0.016f);
    // Control is released only after the frame, because V must be read while it is still held.
    in->releaseKey(Key::LeftControl);
    EXPECT_EQ(f->text(), "علیax");  // line breaks dropped, limit kept
    in->tapKey(Key::Return);
    world.frame(0.016f);
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"علیax"}));
    EXPECT_FALSE(world.system<Input>().textInputActive());
}

TEST_F(UiFixture, TappingElsewhereEndsTheEditOnce) {
    RectTransform* rt = element("field", nullptr, {400, 60});
    rt->object().addComponent<Image>();
    InputField* f = rt->object().addComponent<InputField>();
    int ended = 0;
    f->onEndEdit.add([&](const std::string&) { ++ended; });
    down({960, 540});
    up({960, 540});
    EXPECT_TRUE(f->isFocused());
    // The field covers 760..1160 by 510..570, so this tap lands well outside it.
    down({100, 100});
    up({100, 100});
    EXPECT_FALSE(f->isFocused());
    // The edit is already over, so deactivating the field must not report its end a second time.
    rt->object().setActive(false);
    EXPECT_EQ(ended, 1);
}

class ScrollTest : public UiFixture {
protected:
    // Ten rows in a viewport 300 high give more content than fits. The explicit layoutRows() call
    // sets the positions and content height before any frame has run.
    ScrollTest() {
        RectTransform* view = element("view", nullptr, {400, 300});
        view->object().addComponent<Image>();
        list = view->object().addComponent<ScrollList>();
        RectTransform* content = element("content", &view->object(), {0, 0});
        list->content = content;
        list->spacing = 10;
        for (int i = 0; i < 10; ++i) element("row", &content->object(), {400, 50});
        list->layoutRows();
    }
    void frames(int n) { testutil::runFrames(world, n); }
    ScrollList* list;
};

TEST_F(ScrollTest, RowsStackAndContentGrows) {
    RectTransform* content = list->content.get();
    EXPECT_NEAR(content->rect().height, 10 * 50 + 9 * 10, 1e-3f);
    EXPECT_NEAR(list->maxScroll(), 590 - 300, 1e-3f);
    // Row 3 has three rows and three gaps above it: 3 * (50 + 10) = 180, negative because rows go
    // downwards.
    EXPECT_NEAR(content->object().child(3)->getComponent<RectTransform>()->anchoredPosition.y, -180, 1e-3f);
    EXPECT_EQ(list->verticalNormalizedPosition(), 1.0f);
}

TEST_F(ScrollTest, DragScrollsAndSpringsBackPastTheEnd) {
    // Viewport spans y 390..690 on screen.
    down({960, 500});
    move({960, 520});  // past the drag threshold
    move({960, 600});
    // The drag counts from where it began (520), so the content does not jump by the threshold.
    EXPECT_NEAR(list->scrollPosition(), 80, 1e-3f);
    // Pulling down from the top stretches, but less than the finger moves.
    move({960, 300});
    // Without resistance the position would be 300 - 520 = -220, which the lower bound of -200
    // rules out.
    float pos = list->scrollPosition();
    EXPECT_LT(pos, 0.0f);
    EXPECT_GT(pos, -200.0f);
    up({960, 300});
    frames(60);
    EXPECT_NEAR(list->scrollPosition(), 0.0f, 0.5f);
}

TEST_F(ScrollTest, WheelScrollsAndStaysInside) {
    // No button is held, so only the wheel acts. Two steps move 80, or 40 a step; the next 100
    // steps would be 4000 and stop at maxScroll() without stretching past it.
    pointer(-1, {960, 540}, false, false, false, {0, -2});
    EXPECT_NEAR(list->scrollPosition(), 80, 1e-3f);
    pointer(-1, {960, 540}, false, false, false, {0, -100});
    EXPECT_NEAR(list->scrollPosition(), list->maxScroll(), 1e-3f);
    EXPECT_NEAR(list->verticalNormalizedPosition(), 0.0f, 1e-5f);
    // The normalized position runs from 1 at the top to 0 at the bottom; half of the 290 range is
    // 145.
    list->setVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(list->scrollPosition(), 145, 1e-3f);
}

TEST_F(ScrollTest, FlingKeepsMovingAndSlowsDown) {
    down({960, 400});
    // A frame follows each move so that time passes between them: 30 units in 0.02 s is a finger
    // speed of 1500 a second.
    for (int i = 1; i <= 5; ++i) {
        move({960, 400.0f + 30.0f * i});
        world.frame(0.02f);
    }
    up({960, 550});
    float atRelease = list->scrollPosition();
    EXPECT_GT(list->velocity(), 0.0f);
    frames(10);
    EXPECT_GT(list->scrollPosition(), atRelease);
    // Long enough for the fling to die out. The velocity must reach exactly zero, not just become
    // small.
    frames(300);
    EXPECT_EQ(list->velocity(), 0.0f);
    EXPECT_LE(list->scrollPosition(), list->maxScroll() + 0.5f);
}
