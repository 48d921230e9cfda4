// Pointer dispatch: topmost target, clicks, drags, hover, fade groups and clipping.
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"

using namespace eng;
using uitest::UiFixture;

namespace {

// Records the pointer events it receives.
class Recorder : public Behaviour,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerClickHandler {
public:
    // Belongs to the test and must outlive the events sent. While it is null, events are dropped
    // silently.
    std::vector<std::string>* log = nullptr;
    std::string tagName;
    void note(const char* what) {
        if (log) log->push_back(tagName + ":" + what);
    }
    void onPointerDown(const PointerEvent&) override { note("down"); }
    void onPointerUp(const PointerEvent&) override { note("up"); }
    void onPointerEnter(const PointerEvent&) override { note("enter"); }
    void onPointerExit(const PointerEvent&) override { note("exit"); }
    void onPointerClick(const PointerEvent&) override { note("click"); }
};

}  // namespace

// Adds a button factory to the fixture and collects clicks by name, so that tests can compare who
// was clicked and in which order.
class PointerTest : public UiFixture {
protected:
    Button* makeButton(const char* name, Vec2 pos, Vec2 size = {200, 100}, SceneObject* parent = nullptr) {
        RectTransform* rt = element(name, parent, size, pos);
        // The image gives the button an area for the pointer to land on.
        rt->object().addComponent<Image>();
        Button* b = rt->object().addComponent<Button>();
        // The callback keeps the name as a bare pointer, so pass a string literal or something
        // else that outlives the button.
        b->onClick.add([this, name] { clicks.push_back(name); });
        return b;
    }
    // Never cleared within a test, so each later expectation also lists the earlier clicks.
    std::vector<std::string> clicks;
};

TEST_F(PointerTest, TapClicksTheTopmostButtonOnly) {
    makeButton("under", {0, 0});
    makeButton("over", {50, 0});  // drawn later, overlaps the right part
    // The lower button spans x 860..1060 and the upper one 910..1110. At x = 1000 they overlap and
    // the later one wins; x = 880 touches only the lower one.
    down({1000, 540});
    up({1000, 540});
    EXPECT_EQ(clicks, (std::vector<std::string>{"over"}));
    down({880, 540});
    up({880, 540});
    EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));
    EXPECT_EQ(ui.raycast({100, 100}), nullptr);
}

TEST_F(PointerTest, DraggingOffAButtonExitsAndReleasingDoesNotClick) {
    Button* b = makeButton("b", {0, 0});
    std::vector<std::string> log;
    auto* rec = b->object().addComponent<Recorder>();
    rec->log = &log;
    rec->tagName = "b";
    down({960, 540});
    EXPECT_TRUE(b->isPressed());
    move({1500, 540});
    up({1500, 540});
    EXPECT_TRUE(clicks.empty());
    // The order matters: a touch enters before it presses, and leaving is reported before the
    // release. The pressed object still gets its up event although the pointer is elsewhere by
    // then, which lets the button drop its pressed state.
    EXPECT_EQ(log, (std::vector<std::string>{"b:enter", "b:down", "b:exit", "b:up"}));
    EXPECT_FALSE(b->isPressed());
}

TEST_F(PointerTest, EventsBubbleToTheNearestHandlerAndClickNeedsTheSameTarget) {
    Button* b = makeButton("b", {0, 0});
    // A label on the button catches the touch; the button above it handles it.
    RectTransform* label = element("label", &b->object(), {100, 40});
    label->object().addComponent<Image>();
    down({960, 540});
    up({960, 540});
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    // Pressing one button and releasing over another clicks neither.
    makeButton("other", {500, 0});
    down({960, 540});
    // The second button spans x 1360..1560, so the release falls on its centre. It was never
    // pressed there, so it must not click.
    move({1460, 540});
    up({1460, 540});
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
}

TEST_F(PointerTest, NonInteractableButtonsAndFadeGroupsThatLetTouchesThrough) {
    Button* under = makeButton("under", {0, 0});
    // Same place and size as the first, but made later, so it lies on top and takes every touch
    // until its group lets them pass.
    Button* over = makeButton("over", {0, 0});
    over->interactable = false;
    down({960, 540});
    up({960, 540});
    EXPECT_TRUE(clicks.empty());  // the disabled button still catches the touch
    EXPECT_TRUE(ui.isPointerOverInterface(0));

    auto* g = over->object().addComponent<FadeGroup>();
    // Now the touch passes through to the button below, unlike with interactable = false, which
    // swallowed it.
    g->setTouchable(false);
    down({960, 540});
    up({960, 540});
    EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));

    auto* root = canvasObj->addComponent<FadeGroup>();
    // The flag is set on the canvas, yet it has to reach the buttons below it: under reports that
    // it is not interactable although its own flag was not changed.
    root->interactable = false;  // blocks interaction but still catches touches
    down({960, 540});
    up({960, 540});
    EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));
    EXPECT_FALSE(under->isInteractable());
    EXPECT_TRUE(ui.isPointerOverInterface(0));
}

TEST_F(PointerTest, PointerOverInterfaceIsPerPointer) {
    makeButton("b", {0, 0});
    // Pointer -1 is over the button and pointer 3 in the empty corner. Each id gets its own
    // answer, and 7, which was never sent, counts as not over anything.
    ui.processPointers({{-1, {960, 540}, false, false, false, {}}, {3, {10, 10}, true, true, false, {}}});
    EXPECT_TRUE(ui.isPointerOverInterface(-1));
    EXPECT_FALSE(ui.isPointerOverInterface(3));
    EXPECT_FALSE(ui.isPointerOverInterface(7));
    EXPECT_TRUE(ui.isAnyPointerOverInterface());
    EXPECT_TRUE(UiSystem::pointerOverInterface(world, -1));
    World other;
    // A world in which the test set up no interface answers false.
    EXPECT_FALSE(UiSystem::pointerOverInterface(other, -1));
    // Pointers that vanish are forgotten.
    ui.processPointers({});
    EXPECT_FALSE(ui.isAnyPointerOverInterface());
}

TEST_F(PointerTest, ClippedChildrenAreNotTouchedOutsideTheirViewport) {
    RectTransform* view = element("view", nullptr, {200, 200});
    view->clipChildren = true;
    // The viewport spans y 440..640; the row 565..665, partly above it.
    makeButton("row", {0, 75}, {200, 100}, &view->object());
    down({960, 655});  // inside the row, above the viewport
    up({960, 655});
    EXPECT_TRUE(clicks.empty());
    // This point is inside both the row and the viewport, so the same button now gets the click.
    down({960, 620});
    up({960, 620});
    EXPECT_EQ(clicks, (std::vector<std::string>{"row"}));
}

TEST_F(PointerTest, AButtonDestroyedByItsClickDoesNotBreakDispatch) {
    Button* b = makeButton("b", {0, 0});
    // Added after the callback from makeButton, so the click is noted before this one destroys the
    // button. The destruction happens while the button's own onClick is still running, and the
    // dispatch has to get through the rest of the release without it.
    b->onClick.add([this, b] { world.destroyImmediate(&b->object()); });
    down({960, 540});
    up({960, 540});
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    // Nothing is left at this spot, so a second tap must add no click and must not reach the
    // destroyed button.
    down({960, 540});
    up({960, 540});
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(PointerTest, InputDrivesThePointersThroughTheFrameLoop) {
    makeButton("b", {0, 0});
    // Makes the interface take its pointers from the Input system during world.frame(), instead of
    // from the direct calls used in the other tests.
    ui.useInput = true;
    ScriptedInput* in = world.system<Input>().scripted();
    ASSERT_NE(in, nullptr);
    in->touchDown(1, {960, 540});
    world.frame(0.016f);
    // The touch was scripted with id 1, but the interface knows it as pointer 0.
    EXPECT_TRUE(ui.isPointerOverInterface(0));
    in->touchUp(1);
    // The click is looked for only after two frames, so the test does not depend on the release
    // being handled in the very first one.
    world.frame(0.016f);
    world.frame(0.016f);
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
}
