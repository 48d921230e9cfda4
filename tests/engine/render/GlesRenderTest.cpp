// Real pictures on SDL's offscreen driver (Mesa llvmpipe): coloured boxes, a point light, emission,
// the interface overlay and the screenshot file, checked at known pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"

namespace eng {
namespace {

// Draws small scenes with the real GL renderer and compares pixels read back from the picture with
// colours worked out by hand. The fixture opens a window, hands it and the renderer to the world's
// RenderSystem, and places a camera at z = -8 looking along +Z. A test adds its objects, runs
// world->frame, copies the picture with grab, and picks pixels by screen position with at or by
// world position with atWorld. Fog is off and the ambient light is a flat 0.2 unless a test
// changes them.
struct Px {
    int r, g, b;
};

class GlesRenderTest : public ::testing::Test {
protected:
    static constexpr int W = 160, H = 120;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowSettings s;
        s.width = W;
        s.height = H;
        s.hidden = true;
        s.vsync = false;
        win = Window::open(s);
        if (!win->hasGL()) GTEST_SKIP() << "no GL ES 3 on this machine";
        world = std::make_unique<World>();
        rs = &world->system<RenderSystem>();
        auto gl = createGlesRenderer();
        // A fatal failure here also stops the test body from running, so no test goes on without a
        // renderer.
        ASSERT_NE(gl, nullptr);
        rs->setRenderer(std::move(gl));
        rs->setWindow(win.get());
        rs->settings.fog = false;
        // Sky and ground are equal, so a face gets the same ambient light whichever way it points.
        rs->settings.skyAmbient = {0.2f, 0.2f, 0.2f, 1};
        rs->settings.groundAmbient = {0.2f, 0.2f, 0.2f, 1};
        cam = world->createObject("cam")->addComponent<Camera>();
        cam->object().setPosition({0, 0, -8});
        cam->backgroundColor = {0, 0, 0.5f, 1};
    }
    void TearDown() override {
        // The world goes first: its render system holds the GL renderer and a plain pointer to the
        // window, so the window and its context must outlive it. After this rs and cam point at
        // nothing.
        world.reset();
        win.reset();
    }
    MeshRenderer* box(Vec3 at, Color c, float size = 1.6f) {
        SceneObject* o = world->createObject("box");
        o->setPosition(at);
        return o->addComponent<MeshRenderer>(makeMesh(Mesh::box({size, size, size})), makeMaterial(c));
    }
    // Pixel at screen point (x, y) with the origin at the bottom left.
    Px at(const std::vector<uint8_t>& px, int x, int y) const {
        // Rows are stored top first, so y is flipped: (2, 2) is row 117 and starts at byte (117 *
        // 160 + 2) * 4 = 74888. There is no range check, so x and y must lie inside the picture.
        size_t i = (static_cast<size_t>(H - 1 - y) * W + x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    Px atWorld(const std::vector<uint8_t>& px, Vec3 p) const {
        // The point should lie on the surface the camera sees, not at the object's centre, or
        // perspective shifts the pixel. The casts drop the fraction to get the pixel that holds
        // the point.
        Vec3 s = cam->worldToScreenPoint(p);
        return at(px, static_cast<int>(s.x), static_cast<int>(s.y));
    }
    std::vector<uint8_t> grab() {
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        // These are EXPECTs because an ASSERT returns without a value and cannot stand in a
        // function that returns the pixels.
        EXPECT_TRUE(rs->capture(w, h, px));
        EXPECT_EQ(w, W);
        EXPECT_EQ(h, H);
        return px;
    }
    std::unique_ptr<Window> win;
    std::unique_ptr<World> world;
    RenderSystem* rs = nullptr;
    Camera* cam = nullptr;
};

TEST_F(GlesRenderTest, ColouredBoxesAndBackgroundWhereTheCameraSaysTheyAre) {
    box({-2.5f, 0, 0}, {1, 0, 0, 1});
    box({2.5f, 0, 0}, {0, 1, 0, 1});
    box({0, 2, 3}, {1, 1, 1, 1})->isStatic = true;  // drawn through a static batch
    world->frame(0.02f);
    auto px = grab();
    // Half of the 1.6 box size is 0.8, so z = -0.8 is the face toward the camera. Ambient 0.2 on a
    // full channel gives about 51, well over the limit of 30.
    Px red = atWorld(px, {-2.5f, 0, -0.8f});
    Px green = atWorld(px, {2.5f, 0, -0.8f});
    Px white = atWorld(px, {0, 2, 3 - 0.8f});
    Px bg = at(px, 2, 2);
    // The faces toward the camera get the ambient light only: dim but clearly their colour.
    EXPECT_GT(red.r, 30);
    EXPECT_LT(red.g, 5);
    EXPECT_LT(red.b, 5);
    EXPECT_GT(green.g, 30);
    EXPECT_LT(green.r, 5);
    EXPECT_GT(white.r, 30);
    EXPECT_NEAR(white.r, white.b, 2);
    EXPECT_EQ(bg.r, 0);
    EXPECT_EQ(bg.g, 0);
    EXPECT_NEAR(bg.b, 128, 1);
}

TEST_F(GlesRenderTest, PointLightBrightensTheNearBoxOnly) {
    MeshRenderer* left = box({-2.5f, 0, 0}, {1, 1, 1, 1});
    box({2.5f, 0, 0}, {1, 1, 1, 1});
    world->frame(0.02f);
    auto before = grab();
    SceneObject* lo = world->createObject("lamp");
    // The lamp is 1.7 m in front of the left box's face. The right box starts at x = 1.7, which is
    // 4.2 m away along x alone and so past the range of 4.
    lo->setPosition({-2.5f, 0, -2.5f});
    Light* l = lo->addComponent<Light>(LightType::Point);
    l->color = {1, 0.5f, 0, 1};
    l->range = 4;
    l->intensity = 2;
    world->frame(0.02f);
    auto after = grab();
    Px lb = atWorld(before, {-2.5f, 0, -0.8f}), la = atWorld(after, {-2.5f, 0, -0.8f});
    Px rb = atWorld(before, {2.5f, 0, -0.8f}), ra = atWorld(after, {2.5f, 0, -0.8f});
    EXPECT_GT(la.r, lb.r + 100);
    // The light's green is half its red, so less gain is asked of green than of red.
    EXPECT_GT(la.g, lb.g + 40);
    EXPECT_LT(la.b, lb.b + 3);  // no blue in the light
    EXPECT_EQ(ra.r, rb.r);      // out of range
    EXPECT_EQ(rs->lastFrame().passes[0].opaque.size(), 2u);
    (void)left;
}

TEST_F(GlesRenderTest, StaticChunkLitInPartsDrawsEachBoxOnceInItsOwnLight) {
    // Three boxes of one 64 m chunk, one in each of its first three 16 m parts; a light at the
    // middle one splits the batch into three runs of its index list.
    rs->settings.staticChunkSize = 64.0f;
    const float xs[] = {4, 20, 36};
    for (float x : xs) box({x, 0, 4}, {1, 1, 1, 1})->isStatic = true;
    cam->object().setPosition({20, 0, -20});
    world->frame(0.02f);
    auto before = grab();
    SceneObject* lo = world->createObject("lamp");
    // With range 4 the light spans x = 16 to 24 and reaches the box at 20, whose face at z = 3.2
    // is 1.7 m away. The boxes at 4 and 36 stay out of reach.
    lo->setPosition({20, 0, 1.5f});
    Light* l = lo->addComponent<Light>(LightType::Point);
    l->range = 4;
    l->intensity = 2;
    world->frame(0.02f);
    auto after = grab();
    // The runs are the unlit part before the light, the lit one, and the unlit part after it.
    EXPECT_EQ(rs->lastFrame().passes[0].opaque.size(), 3u);
    for (float x : xs) {
        Px b = atWorld(before, {x, 0, 3.2f}), a = atWorld(after, {x, 0, 3.2f});
        EXPECT_GT(b.r, 30) << "box at " << x;
        // The outer boxes must match exactly: a light that leaked into a neighbouring run would
        // change them.
        if (x == 20)
            EXPECT_GT(a.r, b.r + 100);
        else
            EXPECT_EQ(a.r, b.r) << "box at " << x;
    }
}

TEST_F(GlesRenderTest, SunLightsFacesTowardIt) {
    box({0, 0, 0}, {1, 1, 1, 1}, 3.0f);
    SceneObject* s = world->createObject("sun");
    s->setRotation(Quat::lookRotation({0, 0, 1}));  // shining along +Z: onto the face the camera sees
    s->addComponent<Light>(LightType::Directional)->intensity = 0.8f;
    world->frame(0.02f);
    auto px = grab();
    Px face = atWorld(px, {0, 0, -1.5f});
    EXPECT_NEAR(face.r, 255, 2);  // 0.2 ambient + 0.8 sun
}

TEST_F(GlesRenderTest, FogGrowsLinearlyWithDistanceBetweenItsStartAndEnd) {
    rs->settings.fog = true;
    rs->settings.fogColor = Color::black();
    rs->settings.fogStart = 10.0f;
    rs->settings.fogEnd = 30.0f;
    // An unlit white face straight ahead of the camera at each distance: white times the fog left.
    const struct {
        // The fogged share is (distance - 10) / (30 - 10), held at 0 before the start: 15 m gives
        // 0.25, and 27 m gives 0.85, which leaves 255 * 0.15, about 38.
        float distance, fogged;
    } cases[] = {{4, 0}, {10, 0}, {15, 0.25f}, {20, 0.5f}, {27, 0.85f}};
    for (const auto& c : cases) {
        SceneObject* o = world->createObject("face");
        // The box is 2 deep, so its near face is 1 m before its centre. For 15 m the centre is at
        // z = 8 and the face at 7, which is 15 from the camera at -8.
        o->setPosition({0, 0, -8 + c.distance + 1.0f});
        auto* r = o->addComponent<MeshRenderer>(makeMesh(Mesh::box({6, 6, 2})), makeMaterial(Color::white()));
        r->material().unlit = true;
        world->frame(0.02f);
        Px p = at(grab(), W / 2, H / 2);
        EXPECT_NEAR(p.r, 255.0f * (1.0f - c.fogged), 3.0f) << "at " << c.distance << " m";
        EXPECT_EQ(p.r, p.b) << "at " << c.distance << " m";
        // The distances grow, so a face left in place would hide the next one.
        world->destroy(o);
        world->frame(0.02f);
    }
}

TEST_F(GlesRenderTest, DecalTextureShadesTheVertexColourOrLaysItsOwnOverIt) {
    // A red wall under a pattern: one half shows the wall at 60 %, the other blue glass.
    const uint8_t texels[4 * 4] = {0, 0, 0, 153, 0, 0, 0, 153, 0, 0, 255, 0, 0, 0, 255, 0};
    MaterialPtr m = makeMaterial(Color::white());
    m->texture = rs->renderer().createSurfaceTexture(4, 1, texels);
    // The texel's alpha is the share of the vertex colour that stays: 153 / 255 = 0.6 of the red
    // wall gives 153, while alpha 0 leaves the texel's own blue.
    m->decalTexture = true;
    SceneObject* o = world->createObject("wall");
    o->addComponent<MeshRenderer>(makeMesh(Mesh::box({4, 3, 1}, {1, 0, 0, 1})), m);
    SceneObject* s = world->createObject("sun");
    s->setRotation(Quat::lookRotation({0, 0, 1}));
    s->addComponent<Light>(LightType::Directional)->intensity = 0.8f;  // with the ambient: full light
    world->frame(0.02f);
    auto px = grab();
    // The box's side faces run their u upward.
    Px a = atWorld(px, {0, -0.9f, -0.5f}), b = atWorld(px, {0, 0.9f, -0.5f});
    // The redder probe is taken as the wall, so the test does not depend on which end of the face
    // u starts from.
    const Px& wall = a.r > b.r ? a : b;
    const Px& glass = a.r > b.r ? b : a;
    EXPECT_NEAR(wall.r, 153, 4);
    EXPECT_LT(wall.b, 4);
    EXPECT_LT(glass.r, 4);
    EXPECT_NEAR(glass.b, 255, 4);
}

TEST_F(GlesRenderTest, OnlyDoubleSidedSurfacesShowTheirBack) {
    // Two upright quads facing away from the camera: the double-sided one shows, lit as its back.
    for (float x : {-2.0f, 2.0f}) {
        SceneObject* o = world->createObject("sheet");
        o->setPosition({x, 0, 0});
        o->setRotation(Quat::euler(90, 0, 0));  // the plane's +Y turned toward +Z, away from the camera
        MaterialPtr m = makeMaterial({0, 1, 0, 1});
        // Only the sheet on the right, at x = 2, is double-sided.
        m->doubleSided = x > 0;
        o->addComponent<MeshRenderer>(makeMesh(Mesh::plane(3, 3)), m);
    }
    world->frame(0.02f);
    auto px = grab();
    Px single = atWorld(px, {-2, 0, 0}), both = atWorld(px, {2, 0, 0});
    EXPECT_EQ(single.g, 0);  // the background
    EXPECT_NEAR(single.b, 128, 1);
    EXPECT_GT(both.g, 30);
    EXPECT_LT(both.b, 5);
}

TEST_F(GlesRenderTest, EmissionGlowsInTheDarkKeepingItsHue) {
    rs->settings.skyAmbient = rs->settings.groundAmbient = Color::black();
    MeshRenderer* lamp = box({0, 0, 0}, {0.2f, 0.2f, 0.2f, 1});
    lamp->material().setEmission({0, 1.2f, 12, 3});  // the police lamp's blue
    world->frame(0.02f);
    auto px = grab();
    Px p = atWorld(px, {0, 0, -0.8f});
    EXPECT_GT(p.b, 250);
    // Clipping each channel by itself would turn green 1.2 into 255. Keeping the 1 : 10 ratio to
    // blue puts it near 26.
    EXPECT_LT(p.g, 40);
    EXPECT_EQ(p.r, 0);
}

TEST_F(GlesRenderTest, OverlayDrawsOverTheSceneInPixelsFromTheBottomLeft) {
    box({0, 0, 0}, {1, 0, 0, 1}, 4.0f);
    rs->onBuildOverlay.add([](DrawList2D& l) {
        Vec2 p[4] = {{0, 0}, {20, 0}, {20, 10}, {0, 10}};
        Vec2 uv[4] = {};
        l.addQuad(p, uv, Color{1, 1, 1, 1});
        Vec2 q[4] = {{70, 50}, {90, 50}, {90, 70}, {70, 70}};  // over the box, half transparent
        // Half of full green is about 128, and half of the box's ambient red of 51 leaves about
        // 25, which is what the checks at (80, 60) look for.
        l.addQuad(q, uv, Color{0, 1, 0, 0.5f});
    });
    world->frame(0.02f);
    auto px = grab();
    Px corner = at(px, 5, 5);
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.b, 255);
    Px above = at(px, 5, 15);
    EXPECT_NEAR(above.b, 128, 1);  // background again above the quad
    Px blend = at(px, 80, 60);
    EXPECT_NEAR(blend.g, 128, 2);
    EXPECT_GT(blend.r, 10);  // the red box shows through
}

TEST_F(GlesRenderTest, AlphaTextureOverlayUsesTheRedChannelAsCoverage) {
    uint8_t tex[2 * 1 * 4] = {255, 0, 0, 255, 0, 0, 0, 255};  // left texel covered, right not
    TextureId t = rs->textures().createTexture(2, 1, tex, false);
    rs->onBuildOverlay.add([t](DrawList2D& l) {
        Vec2 p[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
        Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        l.addQuad(p, uv, Color{1, 1, 0, 1}, t, true);
    });
    world->frame(0.02f);
    auto px = grab();
    // The quad is 40 pixels wide, so x = 5 and x = 35 fall well inside the left and right texel.
    Px covered = at(px, 5, 20), uncovered = at(px, 35, 20);
    EXPECT_EQ(covered.r, 255);
    // Full green shows that the quad's own yellow is drawn: the texture has no green, and its red
    // only says how much is covered.
    EXPECT_EQ(covered.g, 255);
    EXPECT_EQ(uncovered.r, 0);
    EXPECT_NEAR(uncovered.b, 128, 1);
}

TEST_F(GlesRenderTest, ScreenshotFileHoldsTheFramesPixels) {
    box({-2.5f, 0, 0}, {1, 0, 0, 1});
    box({2.5f, 0, 0}, {0, 1, 0, 1});
    SceneObject* lo = world->createObject("lamp");
    lo->setPosition({0, 1, -2});
    Light* l = lo->addComponent<Light>(LightType::Point);
    l->range = 6;
    l->intensity = 1.5f;
    world->frame(0.02f);
    auto px = grab();
    std::string path = ::testing::TempDir() + "render_boxes.png";
    ASSERT_TRUE(rs->saveScreenshot(path));
    int w = 0, h = 0;
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(readPng(path, w, h, file, &err)) << err;
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    // PNG keeps bytes exactly and no frame runs between the grab and the save, so the two must be
    // equal, row order included.
    EXPECT_EQ(file, px);
}

TEST_F(GlesRenderTest, SecondCameraDrawsIntoItsViewportOnTop) {
    box({0, 0, 0}, {1, 0, 0, 1}, 4.0f);
    Camera* inset = world->createObject("inset")->addComponent<Camera>();
    // From z = 10 this camera looks away from the box along +Z, so its view holds nothing but its
    // yellow background.
    inset->object().setPosition({0, 0, 10});
    // In fractions of the screen: x from 120 to 160 and y from 90 to 120, which holds the probe at
    // (158, 118).
    inset->rect = {0.75f, 0.75f, 0.25f, 0.25f};
    inset->depth = 1;
    inset->backgroundColor = {1, 1, 0, 1};
    world->frame(0.02f);
    auto px = grab();
    Px corner = at(px, W - 2, H - 2);
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.g, 255);
    Px mid = at(px, W / 2, H / 2);
    EXPECT_GT(mid.r, 30);
    // The middle must still show the first camera's box, so the second camera may clear no more
    // than its own viewport.
    EXPECT_LT(mid.g, 5);
}

}  // namespace
}  // namespace eng
