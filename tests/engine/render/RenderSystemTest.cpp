// Frame building without GL: cameras, culling, static batches, light selection, main camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SurfaceTexture.h"
#include "engine/scene/SceneObject.h"

namespace eng {
namespace {

// Checks which draws, batches and lights the render system picks, without GL. The fixture makes an
// 800 x 600 screen, a camera at z = -10 looking along +Z, and helpers that add boxes and point
// lights. A test changes the scene, runs world.frame, then reads the draw lists of lastFrame and
// the counts of stats, which describe the newest frame. Later tests use Camera by itself, with no
// frame at all, for projection, its inverse and the choice of the main camera.
class RenderSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(800, 600);
        // Without this the headless renderer gets no frame and the lists and counts would have
        // nothing to show.
        rs.renderWhenHeadless = true;
        cam = world.createObject("cam")->addComponent<Camera>();
        cam->object().setPosition({0, 0, -10});
    }
    MeshRenderer* box(Vec3 at, bool isStatic = false, MaterialPtr mat = nullptr) {
        SceneObject* o = world.createObject("box");
        o->setPosition(at);
        // Boxes share one mesh, and one grey material unless another is given, so static ones can
        // merge into batches.
        return o->addComponent<MeshRenderer>(boxMesh, mat ? mat : grey, isStatic);
    }
    Light* pointLight(Vec3 at, float range) {
        SceneObject* o = world.createObject("light");
        o->setPosition(at);
        Light* l = o->addComponent<Light>(LightType::Point);
        l->range = range;
        return l;
    }
    World world;
    // Members are initialised in the order they are declared, so the world has to stand above this
    // reference into it.
    RenderSystem& rs = world.system<RenderSystem>();
    Camera* cam = nullptr;
    MeshPtr boxMesh = makeMesh(Mesh::box());
    MaterialPtr grey = makeMaterial({0.5f, 0.5f, 0.5f, 1});
};

TEST_F(RenderSystemTest, DrawsWhatTheCameraSeesAndCullsTheRest) {
    box({0, 0, 0});
    box({0, 0, -20});   // behind the camera
    box({500, 0, 0});   // far off to the side
    box({0, 0, 2000});  // beyond the far plane
    MeshRenderer* hidden = box({0, 1, 0});
    hidden->visible = false;
    world.frame(0.02f);
    ASSERT_EQ(rs.lastFrame().passes.size(), 1u);
    EXPECT_EQ(rs.lastFrame().passes[0].opaque.size(), 1u);
    // This is the box behind the camera: it is just 10 m away, so the distance test lets it
    // through and the view test drops it. The invisible box appears in neither count.
    EXPECT_EQ(rs.stats().culled, 1);
    EXPECT_EQ(rs.stats().beyondRange, 2);  // the far two are past the fog's end (480 m) first
    EXPECT_EQ(rs.stats().triangles, 12);
    auto& headless = static_cast<HeadlessRenderer&>(rs.renderer());
    EXPECT_EQ(headless.lastDrawCount(), 1);
}

TEST_F(RenderSystemTest, CullingMaskAndDisabledObjectsAreLeftOut) {
    MeshRenderer* a = box({0, 0, 0});
    a->object().layer = Layers::UI;
    MeshRenderer* b = box({1, 0, 0});
    // The mask keeps every layer but UI, so the first box is left out and the second drawn.
    cam->cullingMask = ~layerBit(Layers::UI);
    world.frame(0.02f);
    EXPECT_EQ(rs.stats().draws, 1);
    b->object().setActive(false);
    world.frame(0.02f);
    EXPECT_EQ(rs.stats().draws, 0);
    // The masked box still counts as a renderer; the one on the inactive object does not.
    EXPECT_EQ(rs.rendererCount(), 1);
}

TEST_F(RenderSystemTest, TransparentDrawsBackToFrontAfterOpaque) {
    MaterialPtr glass = makeMaterial({1, 1, 1, 0.5f});
    glass->transparent = true;
    box({0, 0, 5}, false, glass);
    box({0, 0, 1}, false, glass);
    box({0, 0, 3});
    world.frame(0.02f);
    const CameraPass& p = rs.lastFrame().passes[0];
    ASSERT_EQ(p.transparent.size(), 2u);
    // Blending needs the far pane drawn first, so z = 5 comes before z = 1.
    EXPECT_GT(p.transparent[0].distance, p.transparent[1].distance);
    EXPECT_EQ(p.opaque.size(), 1u);
}

TEST_F(RenderSystemTest, StaticBoxesMergeByChunkAndRebuildOnlyWhatChanged) {
    MaterialPtr red = makeMaterial({1, 0, 0, 1});
    std::vector<MeshRenderer*> boxes;
    // 20 × 20 boxes 5 m apart over 100 × 100 m: four 64 m chunks, two colours of one look.
    rs.settings.staticChunkSize = 64.0f;
    // Positions run from 1 to 96 on both axes. Steps 0 to 12 end at 61 and step 13 starts at 66,
    // so the 64 m border splits each axis in two.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            boxes.push_back(box({i * 5.0f + 1, 0, j * 5.0f + 1}, true, (i + j) % 2 ? red : grey));
    cam->object().setPosition({50, 200, 50});
    cam->object().setRotation(Quat::euler(90, 0, 0));
    cam->farClipPlane = 1000;
    world.frame(0.02f);
    // Four and not eight: boxes that differ only in colour share a batch.
    EXPECT_EQ(rs.stats().staticBatches, 4);
    EXPECT_EQ(rs.stats().draws, 4);
    EXPECT_EQ(rs.stats().triangles, 400 * 12);
    world.frame(0.02f);
    EXPECT_EQ(rs.stats().batchesRebuilt, 0);
    // The box moves 1 m and stays in its chunk, so one of the four batches is built again.
    boxes[0]->object().setPosition({2, 0, 2});
    world.frame(0.02f);
    EXPECT_EQ(rs.stats().batchesRebuilt, 1);
    boxes[0]->material().setColor({0, 0, 1, 1});  // own colour: still the same look
    world.frame(0.02f);
    EXPECT_EQ(rs.stats().batchesRebuilt, 1);
    EXPECT_EQ(rs.stats().staticBatches, 4);
    boxes[1]->material().setEmission({1, 1, 0, 1});  // a glowing box needs a batch of its own
    world.frame(0.02f);
    EXPECT_EQ(rs.stats().staticBatches, 5);
    world.destroyImmediate(&boxes[1]->object());
    world.frame(0.02f);
    // The glowing box was alone in its batch, so the batch goes with it, and the triangle count
    // falls by one box to 399.
    EXPECT_EQ(rs.stats().staticBatches, 4);
    EXPECT_EQ(rs.stats().triangles, 399 * 12);
}

TEST_F(RenderSystemTest, StaticChunkDrawsOnlyThePartsInViewAndLightsOnlyThePartsALightReaches) {
    // 8 × 8 boxes 8 m apart fill one 64 m chunk; its parts are 16 m squares of 2 × 2 boxes (48
    // triangles), row by row along +X. The camera looks straight down.
    rs.settings.staticChunkSize = 64.0f;
    // With fog on, things past its end are dropped, which would mix a second rule into these
    // counts.
    rs.settings.fog = false;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) box({i * 8.0f + 4, 0, j * 8.0f + 4}, true);
    cam->object().setRotation(Quat::euler(90, 0, 0));
    cam->farClipPlane = 1000;
    struct Case {
        const char* what;
        Vec3 camera;
        Vec3 light;  // range 5; far away: no light
        int draws, triangles, litTriangles;
    } cases[] = {
        {"whole chunk in view", {32, 150, 32}, {0, 0, 900}, 1, 64 * 12, 0},
        // The light over the first square splits the run: that square lit, the rest not.
        {"light over a corner", {32, 150, 32}, {4, 0, 4}, 2, 64 * 12, 48},
        {"light between two squares", {32, 150, 32}, {16, 0, 4}, 2, 64 * 12, 96},
        // 20 m up over (8, 6): about 23 m of ground across and 15 m down the screen in view, so
        // the first two squares of the first row.
        {"corner in view", {8, 20.5f, 6}, {0, 0, 900}, 1, 2 * 48, 0},
        {"corner in view, lit", {8, 20.5f, 6}, {4, 0, 4}, 2, 2 * 48, 48},
    };
    // One light serves all the cases. With range 5 at (4, 0, 4) it reaches x = 9, inside the first
    // square, whose four boxes make 48 triangles. At x = 16 it spans 11 to 21 and touches the
    // squares on both sides, 96 triangles; these neighbours share their light, so they still go in
    // one draw.
    Light* light = pointLight({}, 5.0f);
    for (const Case& c : cases) {
        cam->object().setPosition(c.camera);
        light->object().setPosition(c.light);
        world.frame(0.02f);
        const CameraPass& p = rs.lastFrame().passes[0];
        // Adds up the triangles of the draws that have a light. Three indices make one triangle.
        int lit = 0;
        for (const DrawItem& it : p.opaque)
            if (it.lightCount > 0) lit += static_cast<int>(it.indexCount / 3);
        EXPECT_EQ(static_cast<int>(p.opaque.size()), c.draws) << c.what;
        EXPECT_EQ(rs.stats().triangles, c.triangles) << c.what;
        EXPECT_EQ(lit, c.litTriangles) << c.what;
    }
}

// Names of the materials drawn in the first pass (a static batch carries its members' name).
std::vector<std::string> drawnNames(const RenderSystem& rs) {
    std::vector<std::string> out;
    for (const DrawItem& it : rs.lastFrame().passes[0].opaque) out.push_back(it.material->name);
    // Sorted, so that the checks do not depend on the order of drawing.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(RenderSystemTest, ModelsGiveWayToTheirStandInsAtOneDistanceStaticOrNot) {
    // A detailed model and its stand-in split the range at 100 m (times the detail scale). The
    // camera looks along +Z from z = -10; each pair's box spans z..z+1, so its distance is z + 10
    // (the static pair's chunk, 1 m square here, spans the same).
    rs.settings.staticChunkSize = 1.0f;
    rs.settings.fog = false;
    // Half a metre to the side puts the camera in line with the boxes, so the distance is measured
    // straight along z.
    cam->object().setPosition({0.5f, 0, -10});
    MaterialPtr nearMat = makeMaterial({1, 0, 0, 1}, "near"), farMat = makeMaterial({0, 0, 1, 1}, "far");
    struct Case {
        float z, scale;
        const char* drawn;
    } cases[] = {
        {50, 1, "near"}, {89, 1, "near"},   {90, 1, "far"},  // the switch at 100 m: never both, never none
        {300, 1, "far"}, {50, 0.5f, "far"}, {30, 0.5f, "near"},  // lower quality: at 50 m
    };
    for (const Case& c : cases) {
        for (bool isStatic : {true, false}) {
            SceneObject* o = world.createObject("pair");
            o->setPosition({0.5f, 0, c.z + 0.5f});
            o->addComponent<MeshRenderer>(boxMesh, nearMat, isStatic)->maxDistance = 100;
            o->addComponent<MeshRenderer>(boxMesh, farMat, isStatic)->minDistance = 100;
            rs.settings.detailDistanceScale = c.scale;
            world.frame(0.02f);
            EXPECT_EQ(drawnNames(rs), std::vector<std::string>{c.drawn})
                << "z " << c.z << " scale " << c.scale << (isStatic ? " static" : " moving");
            // One of the two must be refused for its distance each time; 0 would mean both were
            // drawn and 2 neither.
            EXPECT_EQ(rs.stats().beyondRange, 1);
            // Removed at once, or the next pair would be counted together with this one.
            world.destroyImmediate(o);
        }
    }
}

TEST_F(RenderSystemTest, NothingFoggedIsDrawnPastTheFogsEnd) {
    rs.settings.fog = true;
    rs.settings.fogStart = 50;
    rs.settings.fogEnd = 200;
    MaterialPtr clear = makeMaterial({1, 1, 1, 1}, "clear");
    clear->fog = false;  // markers and the like stay sharp at any distance
    box({0, 0, 150}, false, makeMaterial({1, 1, 1, 1}, "inside"));
    // At 270 m from the camera this is past the fog's end of 200, while the box at z = 150 is 160
    // m away and stays.
    box({0, 0, 260}, false, makeMaterial({1, 1, 1, 1}, "past"));
    box({0, 0, 260}, true, makeMaterial({1, 1, 1, 1}, "past static"));
    box({0, 0, 260}, false, clear);
    world.frame(0.02f);
    EXPECT_EQ(drawnNames(rs), (std::vector<std::string>{"clear", "inside"}));
    // The plain box and the static one are dropped alike; the box whose material takes no fog is
    // exempt.
    EXPECT_EQ(rs.stats().beyondRange, 2);
    rs.settings.cullBeyondFog = false;
    world.frame(0.02f);
    EXPECT_EQ(rs.lastFrame().passes[0].opaque.size(), 4u);
    rs.settings.cullBeyondFog = true;
    // The distance cut needs both switches: cullBeyondFog alone does nothing while fog is off.
    rs.settings.fog = false;  // without fog nothing is hidden by it
    world.frame(0.02f);
    EXPECT_EQ(rs.lastFrame().passes[0].opaque.size(), 4u);
}

TEST_F(RenderSystemTest, NearestPointLightsLightTheFrameAndAtMostEightASurface) {
    box({0, 0, 0});
    for (int i = 0; i < 40; ++i) pointLight({static_cast<float>(i) * 0.1f, 0, -1}, 5.0f);
    Light* far = pointLight({0, 0, 500}, 5.0f);
    world.frame(0.02f);
    // Of the 41 lights the frame keeps 32, the limit in force before it is raised below. The one
    // at z = 500 must not be among them.
    EXPECT_EQ(rs.stats().pointLights, 32);
    const auto& lights = rs.lastFrame().pointLights;
    for (const auto& l : lights) EXPECT_NE(l.position.z, 500.0f);
    ASSERT_EQ(rs.lastFrame().passes[0].opaque.size(), 1u);
    // All 40 near lights reach the box, so the limit for one draw decides the number.
    EXPECT_EQ(rs.lastFrame().passes[0].opaque[0].lightCount, kMaxLightsPerDraw);
    rs.settings.maxPointLights = 64;
    far->intensity = 0;  // off lights are not counted
    world.frame(0.02f);
    // With room for 64, the count is that of the lights that are on.
    EXPECT_EQ(rs.stats().pointLights, 40);
}

TEST_F(RenderSystemTest, SunIsTheBrightestDirectionalLight) {
    SceneObject* s1 = world.createObject("dim");
    s1->addComponent<Light>(LightType::Directional)->intensity = 0.3f;
    SceneObject* s2 = world.createObject("sun");
    s2->setRotation(Quat::euler(90, 0, 0));  // shining straight down
    Light* sun = s2->addComponent<Light>(LightType::Directional);
    sun->intensity = 1.2f;
    world.frame(0.02f);
    const SceneLighting& L = rs.lastFrame().lighting;
    // The direction points toward the sun, against the way its light travels: shining straight
    // down gives y = +1.
    EXPECT_NEAR(L.sunDirection.y, 1.0f, 1e-5f);
    // The colour is already multiplied by the intensity and may go above 1.
    EXPECT_FLOAT_EQ(L.sunColor.r, 1.2f);
}

TEST_F(RenderSystemTest, InvalidMeshIsSkippedWithOneLogLine) {
    LogCapture cap;
    auto broken = makeMesh(Mesh::box());
    broken->indices.push_back(500);
    broken->indices.push_back(0);
    broken->indices.push_back(1);
    world.createObject("bad")->addComponent<MeshRenderer>(broken, grey);
    world.frame(0.02f);
    world.frame(0.02f);
    EXPECT_EQ(rs.stats().draws, 0);
    // The mesh is refused in both frames, but the line is logged for the first one only.
    EXPECT_EQ(cap.count("Renderer: mesh 'box' of 'bad' not drawn: an index points past the vertices"), 1);
}

TEST_F(RenderSystemTest, OverlayHandlersFillAFreshListEachFrame) {
    int calls = 0;
    rs.onBuildOverlay.add([&](DrawList2D& l) {
        ++calls;
        // The handler must find the list empty in the second frame too, though it added a quad in
        // the first.
        EXPECT_TRUE(l.commands.empty());
        Vec2 p[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        Vec2 uv[4] = {};
        l.addQuad(p, uv, Color::white());
    });
    DrawList2D mine;
    // The system keeps the pointer, not a copy, so the list must live for as long as frames are
    // built with it.
    rs.addOverlay(&mine);
    world.frame(0.02f);
    world.frame(0.02f);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(rs.lastFrame().overlays.size(), 2u);
    // Added lists come after the system's own overlay, which stands at index 0.
    EXPECT_EQ(rs.lastFrame().overlays[1], &mine);
    EXPECT_EQ(rs.overlay().commands.size(), 1u);
}

TEST_F(RenderSystemTest, HeadlessBuildsNoFrameUnlessAskedAndSavesNoScreenshot) {
    // Undoes the setting the fixture made for the other tests.
    rs.renderWhenHeadless = false;
    box({0, 0, 0});
    world.frame(0.02f);
    EXPECT_EQ(static_cast<HeadlessRenderer&>(rs.renderer()).framesDrawn(), 0);
    LogCapture cap;
    EXPECT_FALSE(rs.saveScreenshot("/tmp/never.png"));
    EXPECT_TRUE(cap.containsPrefix("Renderer: no screenshot without a picture (headless)"));
}

TEST_F(RenderSystemTest, HeadlessTexturesKeepIdsAndSizes) {
    TextureStore& ts = rs.textures();
    // 64 bytes serve both textures: 4 x 4 and 2 x 8 pixels at four bytes each.
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    TextureId a = ts.createTexture(4, 4, px.data());
    TextureId b = ts.createTexture(2, 8, px.data(), false);
    EXPECT_NE(a, kWhiteTexture);
    EXPECT_NE(a, b);
    TextureInfo info;
    ASSERT_TRUE(rs.renderer().textureInfo(b, info));
    EXPECT_EQ(info.height, 8);
    EXPECT_FALSE(info.smooth);
    ts.destroyTexture(a);
    // The id of a destroyed texture is no longer known, while the white texture is there without
    // having been created here.
    EXPECT_FALSE(rs.renderer().textureInfo(a, info));
    EXPECT_TRUE(rs.renderer().textureInfo(kWhiteTexture, info));
    LogCapture cap;
    // A width of 0 gives the white texture and a log line, so the caller still gets an id it can
    // draw with.
    EXPECT_EQ(ts.createTexture(0, 4, px.data()), kWhiteTexture);
    EXPECT_TRUE(cap.containsPrefix("Renderer: bad texture size"));
}

TEST_F(RenderSystemTest, SurfaceTextureGoesWithItsObject) {
    std::vector<uint8_t> px(8 * 8 * 4, 128);
    // The renderer may hold textures of its own, so the end is compared with this count and not
    // with zero.
    const int before = rs.renderer().textureCount();
    SceneObject* o = world.createObject("city");
    TextureId t = o->addComponent<SurfaceTexture>()->create(8, 8, px.data());
    TextureInfo info;
    ASSERT_TRUE(rs.renderer().textureInfo(t, info));
    EXPECT_TRUE(info.smooth);
    world.destroyImmediate(o);
    // Nobody destroys the texture by hand: it goes when the object that carries its component
    // does.
    EXPECT_FALSE(rs.renderer().textureInfo(t, info));
    EXPECT_EQ(rs.renderer().textureCount(), before);
}

// --- cameras ---

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::setSize(800, 600); }
    World world;
};

TEST_F(CameraTest, ProjectsToPixelsFromTheBottomLeftWithDepth) {
    Camera* c = world.createObject("cam")->addComponent<Camera>();
    c->object().setPosition({0, 0, -10});
    Vec3 s = c->worldToScreenPoint({0, 0, 0});
    // The world origin lies on the camera's axis, so it falls on the middle of the 800 x 600
    // screen, and z holds its depth of 10 m.
    EXPECT_NEAR(s.x, 400.0f, 1e-3f);
    EXPECT_NEAR(s.y, 300.0f, 1e-3f);
    EXPECT_NEAR(s.z, 10.0f, 1e-4f);
    // Up and right in the world are up and right on screen.
    Vec3 ur = c->worldToScreenPoint({1, 1, 0});
    EXPECT_GT(ur.x, 400.0f);
    EXPECT_GT(ur.y, 300.0f);
    // 60° vertical field: a point at the top edge of the view at 10 m.
    float top = 10.0f * std::tan(30.0f * kDeg2Rad);
    // Half of the 60° field is 30°, so the top edge at 10 m is 10 * tan 30°, about 5.77 m up,
    // where the viewport's y is 1.
    EXPECT_NEAR(c->worldToViewportPoint({0, top, 0}).y, 1.0f, 1e-4f);
    // Behind the camera the depth is negative.
    EXPECT_LT(c->worldToScreenPoint({0, 0, -20}).z, 0.0f);
}

TEST_F(CameraTest, RaysAndScreenToWorldInvertTheProjection) {
    Camera* c = world.createObject("cam")->addComponent<Camera>();
    c->object().setPosition({3, 2, 1});
    c->object().setRotation(Quat::euler(20, 40, 0));
    c->rect = {0.5f, 0, 0.5f, 1};  // right half of the screen
    Vec3 p = c->object().position() + c->object().forward() * 10.0f + c->object().right() * 1.5f;
    Vec3 s = c->worldToScreenPoint(p);
    // The camera's half runs from x = 400 to 800, so its centre is 600 and the 1.5 m offset to the
    // right lands beyond it.
    EXPECT_GT(s.x, 600.0f);  // right of the centre of the camera's own half
    // Depth is measured along the view direction: it is 10 here, although the point is about 10.11
    // m away in a straight line.
    EXPECT_NEAR(s.z, 10.0f, 1e-3f);
    // The depth in s.z is what makes this exact; x and y alone give no more than the ray tested
    // below.
    Vec3 back = c->screenToWorldPoint(s);
    EXPECT_NEAR((back - p).length(), 0.0f, 1e-3f);
    Ray r = c->screenPointToRay({s.x, s.y});
    Vec3 toP = (p - r.origin).normalized();
    EXPECT_NEAR(Vec3::dot(toP, r.direction), 1.0f, 1e-5f);
    // The ray starts on the near plane, not at the camera. Off the axis that point is slightly
    // farther than nearClipPlane, hence the wide tolerance.
    EXPECT_NEAR((r.origin - c->object().position()).length(), c->nearClipPlane / std::cos(0.0f), 0.2f);
    EXPECT_EQ(c->pixelWidth(), 400);
}

TEST_F(CameraTest, MainIsTaggedHighestDepthElseHighestDepth) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = world.createObject("a")->addComponent<Camera>();
    Camera* b = world.createObject("b")->addComponent<Camera>();
    b->depth = 5;
    // Neither camera is tagged yet, so depth decides.
    EXPECT_EQ(Camera::main(), b);
    a->object().tag = "MainCamera";
    // The tag outranks depth: this camera wins although the other has depth 5.
    EXPECT_EQ(Camera::main(), a);
    Camera* c = world.createObject("c")->addComponent<Camera>();
    c->object().tag = "MainCamera";
    c->depth = 1;
    EXPECT_EQ(Camera::main(), c);
    c->setEnabled(false);
    // A disabled camera is passed over even with the tag and the higher depth, so the choice
    // follows the cameras' state at the time of the call.
    EXPECT_EQ(Camera::main(), a);
    world.destroyImmediate(&a->object());
    // With the tagged cameras gone or disabled, the untagged one is chosen again.
    EXPECT_EQ(Camera::main(), b);
}

}  // namespace
}  // namespace eng
