// Finding the waiting passenger: where the marker goes on and off screen, the answers when there is
// nobody to find, the colour at the close distance, the fade when the passenger boards, and the
// toast that a newer message replaces.
#include "engine/render/Camera.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "game/common/Fa.h"
#include "game/taxi/PassengerLocator.h"
#include "game/taxi/PassengerMessageToast.h"
#include "tests/game/taxi/TaxiSceneFixture.h"

namespace taxi::test {
namespace {

using eng::Vec2;
using eng::Vec3;

TEST(PassengerLocatorPlace, OnScreenEdgesAndBehindTheCamera) {
    const Vec2 screen{1280, 720};
    struct Case {
        const char* what;
        Vec3 point;
        bool onScreen;
        Vec2 at;
        float rotation;
    };
    const Case cases[] = {
        {"inside", {640, 400, 10}, true, {640, 400}, 0},
        // 59 px from the left edge is off screen: pinned to the padded left edge, pointing left.
        {"59 px from the left", {59, 360, 10}, false, {60, 360}, 90},
        {"far right", {5000, 360, 10}, false, {1220, 360}, -90},
        {"above", {640, 900, 10}, false, {640, 660}, 0},
        // Behind the camera the projection is mirrored first: a point projected right shows left.
        {"behind, projected right", {1000, 360, -5}, false, {60, 360}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = PassengerLocator::place(c.point, screen, 60);
        EXPECT_EQ(p.onScreen, c.onScreen);
        EXPECT_NEAR(p.position.x, c.at.x, 0.01f);
        EXPECT_NEAR(p.position.y, c.at.y, 0.01f);
        EXPECT_NEAR(p.rotation, c.rotation, 0.01f);
    }
}

class Locator : public TaxiScene {
protected:
    PassengerLocator* locator = nullptr;
    PassengerMessageToast* toast = nullptr;
    eng::Text* toastText = nullptr;
    eng::Image* arrow = nullptr;
    eng::Text* distance = nullptr;
    eng::Camera* camera = nullptr;

    void SetUp() override {
        TaxiScene::SetUp();
        eng::SceneObject* cam = world.createObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->addComponent<eng::Camera>();
        eng::SceneObject* canvas = world.find("Canvas");
        eng::RectTransform* root =
            world.createObject("Indicator", canvas)->addComponent<eng::RectTransform>();
        arrow = world.createObject("Arrow", &root->object())->addComponent<eng::Image>();
        distance = text(&root->object(), "Distance");
        eng::SceneObject* t = world.createObject("Toast", canvas);
        t->addComponent<eng::RectTransform>();
        toastText = text(t, "Message");
        toast = t->addComponent<PassengerMessageToast>();
        toast->messageText = toastText;
        locator = world.createObject("Locator")->addComponent<PassengerLocator>();
        locator->mainCamera = camera;
        locator->indicatorRoot = root;
        locator->arrowImage = arrow;
        locator->distanceText = distance;
        locator->messageToast = toast;
        locator->canvasRect = canvas->getComponent<eng::RectTransform>();
    }
};

TEST_F(Locator, AnswersWithoutAWaitingPassenger) {
    run(0.1f);
    locator->ActivateLocator();
    EXPECT_FALSE(locator->isShowing());
    EXPECT_EQ(toastText->text, Fa::faConvert("مسافری نیست"));
    eng::SceneObject* car = makeCar("Taxi", {3, 0.6f, 0});
    placePassenger({0, 0, 0}, {0, 0, 200});
    drive(car);
    run(0.4f);
    ASSERT_NE(spawner->CurrentPassenger(), nullptr);
    locator->ActivateLocator();
    EXPECT_EQ(toastText->text, Fa::faConvert("مسافر سوار هست"));
}

TEST_F(Locator, MarksTheWaitingPassengerAndFadesWhenItBoards) {
    eng::SceneObject* points = world.createObject("Points");
    for (int i = 0; i < 8; ++i) world.createObject("P", points)->setPosition({0, 0, 30.0f + 20.0f * i});
    spawner->waypointsParent = points;
    camera->object().setPosition({0, 2, 0});
    runUntil(8.0f, [&] { return spawner->WaitingPassenger() != nullptr; });
    Passenger* p = spawner->WaitingPassenger();
    ASSERT_NE(p, nullptr);
    // Exactly 30 m from the camera: the close colour.
    p->object().setPosition({0, 0, 30});
    camera->object().lookAt({0, 2, 30});
    world.system<eng::Input>().scripted()->pressKey(eng::Key::G);
    run(0.5f);
    world.system<eng::Input>().scripted()->releaseKey(eng::Key::G);
    EXPECT_TRUE(locator->isShowing());
    EXPECT_EQ(distance->text, "30m");
    EXPECT_EQ(distance->color.g, 1.0f);
    EXPECT_EQ(distance->color.r, 0.0f);
    run(0.5f);
    EXPECT_NEAR(locator->currentAlpha(), 1.0f, 1e-4f);
    // It boards: the marker fades out at once, long before its 6 s are up.
    eng::SceneObject* car = makeCar("Taxi", {3, 0.6f, 30});
    drive(car);
    run(0.4f);
    ASSERT_NE(spawner->CurrentPassenger(), nullptr);
    EXPECT_FALSE(locator->isShowing());
    run(0.4f);
    EXPECT_EQ(locator->currentAlpha(), 0.0f);
}

TEST_F(Locator, ANewerToastReplacesTheOldOneAndKeepsItsFullTime) {
    run(0.1f);
    auto* group = toast->object().getComponent<eng::FadeGroup>();
    toast->Show("مسافری نیست");
    run(1.0f);
    toast->Show("مسافر سوار هست");
    // The first show's timer would have slid the panel out 0.45 + 1.8 s after it began.
    run(2.2f);
    EXPECT_NEAR(group->alpha, 1.0f, 1e-4f);
    run(0.6f);
    EXPECT_NEAR(group->alpha, 0.0f, 1e-4f);
    EXPECT_EQ(toastText->text, Fa::faConvert("مسافر سوار هست"));
}

}  // namespace
}  // namespace taxi::test
