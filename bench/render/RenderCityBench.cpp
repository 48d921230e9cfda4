// Frame time of a 500 × 500 m low-poly city (thousands of static boxes, moving cars, 32 point
// lights, sun and fog) at 1280×720 on whatever GL the machine has (llvmpipe offscreen in CI).
//   SDL_VIDEODRIVER=offscreen bench_render_city [frames] [screenshot.png] [--no-batching] [--no-point-lights]
#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneObject.h"

using namespace eng;

namespace {

// Builds a fixed city of scaled boxes, drives a camera and cars through it, and prints how long
// whole frames take, followed by the CPU cost of building a frame alone. buildCity fills a World
// and returns this record, whose car pointers refer to objects created in that World, so they are
// used while it lives. main reads its options, opens a hidden window, connects the renderer, runs
// ten unrecorded frames and then the measured ones. The statistics and the optional screenshot
// come after the timed loop.
struct City {
    std::vector<SceneObject*> cars;
    int statics = 0;
};

City buildCity(World& world, bool batching) {
    City city;
    // The fixed seed gives the same building heights, wall colours and car positions on each run,
    // so two runs can be compared.
    Random rnd(7);
    auto boxMesh = makeMesh(Mesh::box());
    MaterialPtr asphalt = makeMaterial({0.22f, 0.22f, 0.24f, 1}, "asphalt");
    MaterialPtr pavement = makeMaterial({0.62f, 0.60f, 0.56f, 1}, "pavement");
    MaterialPtr grass = makeMaterial({0.35f, 0.55f, 0.30f, 1}, "grass");
    std::vector<MaterialPtr> walls = {
        makeMaterial({0.85f, 0.78f, 0.65f, 1}), makeMaterial({0.70f, 0.72f, 0.78f, 1}),
        makeMaterial({0.80f, 0.55f, 0.45f, 1}), makeMaterial({0.92f, 0.90f, 0.85f, 1}),
        makeMaterial({0.55f, 0.62f, 0.70f, 1})};
    MaterialPtr window = makeMaterial({0.25f, 0.35f, 0.45f, 1}, "glass");
    // pos is the middle of the box and size its full extent, so a box standing on the ground needs
    // y at half its height. The boxes placed here share one mesh, and batching marks them as
    // static or not.
    auto place = [&](Vec3 pos, Vec3 size, const MaterialPtr& m) {
        SceneObject* o = world.createObject("static");
        o->setPosition(pos);
        o->setLocalScale(size);
        o->addComponent<MeshRenderer>(boxMesh, m, batching);
        ++city.statics;
    };
    place({250, -0.05f, 250}, {520, 0.1f, 520}, grass);
    const float block = 50.0f, road = 10.0f;
    for (int i = 0; i <= 10; ++i) {
        float c = i * block;
        // The two road directions differ by 1 mm in height: their tops lie at 0.01 + 0.01 = 0.02
        // and 0.011 + 0.01 = 0.021. Without that step the surfaces would be coplanar at crossings
        // and flicker.
        place({c, 0.01f, 250}, {road, 0.02f, 500}, asphalt);
        place({250, 0.011f, c}, {500, 0.02f, road}, asphalt);
    }
    for (int bx = 0; bx < 10; ++bx)
        for (int bz = 0; bz < 10; ++bz) {
            // Corner of the block inside the roads. For bx = 1 it is 50 + 5 = 55, and with inner =
            // 40 the pavement runs from 55 to 95, where the next road begins.
            float x0 = bx * block + road * 0.5f, z0 = bz * block + road * 0.5f;
            float inner = block - road;
            place({x0 + inner * 0.5f, 0.08f, z0 + inner * 0.5f}, {inner, 0.16f, inner}, pavement);
            // 3 × 3 lots of buildings with a few details each.
            for (int lx = 0; lx < 3; ++lx)
                for (int lz = 0; lz < 3; ++lz) {
                    // Lots are 11 m apart and buildings 8 m wide. For lx = 0 the centre is x0 + 8
                    // and the walls lie at x0 + 4 and x0 + 12; the next building starts at x0 +
                    // 15, leaving a 3 m gap.
                    float cx = x0 + 4 + lx * 11 + 4, cz = z0 + 4 + lz * 11 + 4;
                    float h = rnd.range(6.0f, 40.0f);
                    const MaterialPtr& m =
                        walls[static_cast<size_t>(rnd.range(0, static_cast<int>(walls.size())))];
                    place({cx, h * 0.5f, cz}, {8, h, 8}, m);
                    place({cx, h + 0.5f, cz}, {6, 1, 6}, walls[3]);                  // roof block
                    // The wall face is at cz - 4 and the strip is 0.1 thick around cz - 4.05, so
                    // it lies against the outside of the wall instead of being hidden in it.
                    place({cx, h * 0.5f, cz - 4.05f}, {6, h * 0.8f, 0.1f}, window);  // window strip
                    place({cx - 4.05f, h * 0.5f, cz}, {0.1f, h * 0.8f, 6}, window);
                }
            // Street lamps at the corners.
            place({x0, 3, z0}, {0.2f, 6, 0.2f}, asphalt);
        }
    // Moving cars: body and cabin, not static.
    for (int i = 0; i < 60; ++i) {
        // The parent carries no mesh. Moving it takes body and cabin along, so the frame loop sets
        // one position per car.
        SceneObject* car = world.createObject("car");
        // Cars start on one of the 11 roads that run along x, 2.5 m off the centre line, which is
        // the middle of one half of the 10 m road.
        car->setPosition({rnd.range(0.0f, 500.0f), 0.6f, (i % 11) * block + 2.5f});
        SceneObject* body = world.createObject("body", car);
        body->setLocalScale({1.8f, 0.8f, 4.2f});
        body->addComponent<MeshRenderer>(boxMesh, walls[static_cast<size_t>(i % 5)]);
        SceneObject* cabin = world.createObject("cabin", car);
        cabin->setLocalPosition({0, 0.7f, -0.3f});
        cabin->setLocalScale({1.6f, 0.6f, 2.2f});
        cabin->addComponent<MeshRenderer>(boxMesh, window);
        city.cars.push_back(car);
    }
    // Point lights along the streets (street lamps, sirens).
    for (int i = 0; i < 48; ++i) {
        SceneObject* lo = world.createObject("lamp");
        // Eight lamps to a row and six rows, by remainder and integer division: i = 10 gives
        // column 2, row 1, so the lamp stands at (105, 5.5, 55).
        lo->setPosition({(i % 8) * block + 5, 5.5f, (i / 8) * block + 5});
        Light* l = lo->addComponent<Light>(LightType::Point);
        l->color = i % 7 == 0 ? Color{0.2f, 0.4f, 1, 1} : Color{1, 0.85f, 0.6f, 1};
        l->range = 18;
        l->intensity = 1.5f;
    }
    SceneObject* sun = world.createObject("sun");
    sun->setRotation(Quat::euler(50, -30, 0));
    Light* s = sun->addComponent<Light>(LightType::Directional);
    s->color = {1, 0.96f, 0.88f, 1};
    s->intensity = 0.9f;
    return city;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    std::string shot;
    bool batching = true;
    bool lights = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-batching") == 0)
            batching = false;
        else if (std::strcmp(argv[i], "--no-point-lights") == 0)
            lights = false;
        else if (std::strstr(argv[i], ".png"))
            shot = argv[i];
        else
            frames = std::max(1, std::atoi(argv[i]));
    }
    WindowSettings ws;
    ws.width = 1280;
    ws.height = 720;
    // With vsync on, a fast frame would wait for the display and the figures would show its
    // refresh rate.
    ws.vsync = false;
    ws.hidden = true;
    auto win = Window::open(ws);
    if (!win->hasGL()) {
        std::printf("no GL: nothing to measure\n");
        return 0;
    }
    // Declared after win, so it is destroyed first, while the window that the render system was
    // given still exists.
    World world;
    auto& rs = world.system<RenderSystem>();
    rs.setRenderer(createGlesRenderer());
    rs.setWindow(win.get());
    // BENCH_EMPTY: the floor (clear, swap and finish only).
    City city = std::getenv("BENCH_EMPTY") ? City{} : buildCity(world, batching);
    if (!lights) rs.settings.maxPointLights = 0;
    if (const char* c = std::getenv("BENCH_CHUNK"))
        rs.settings.staticChunkSize = static_cast<float>(std::atof(c));
    Camera* cam = world.createObject("cam")->addComponent<Camera>();
    cam->object().tag = "MainCamera";
    cam->clearFlags = std::getenv("BENCH_SOLID") ? CameraClear::SolidColor : CameraClear::Sky;
    cam->farClipPlane = 600;

    std::vector<double> ms;
    auto t0 = std::chrono::steady_clock::now();
    // Ten frames more than asked for: the first ten are run but left out of the results, so the
    // batch building and uploads don't distort them.
    for (int f = 0; f < frames + 10; ++f) {
        // A chase camera driving down a street and turning, 6 m up.
        float t = static_cast<float>(f) * 0.02f;
        // t grows by 0.02 a frame, so the camera advances 0.4 m each time and jumps back to x = 50
        // after 400 m, or 1000 frames.
        Vec3 p{50.0f + std::fmod(t * 20.0f, 400.0f), 6.0f, 52.5f};
        cam->object().setPosition(p);
        cam->object().setRotation(Quat::euler(8, 90 + 25 * std::sin(t * 0.5f), 0));
        for (size_t i = 0; i < city.cars.size(); ++i) {
            Vec3 cp = city.cars[i]->position();
            // Cars move 0.3, 0.4 or 0.5 m a frame depending on their index, and fmod brings them
            // back to the start of the street at 500 m.
            cp.x = std::fmod(cp.x + 0.3f + static_cast<float>(i % 3) * 0.1f, 500.0f);
            city.cars[i]->setPosition(cp);
        }
        auto a = std::chrono::steady_clock::now();
        world.frame(0.02f);
        // GL may queue commands and return early. Waiting for them to finish puts the drawing
        // itself inside the measured time.
        glFinish();
        auto b = std::chrono::steady_clock::now();
        if (f >= 10) ms.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        if (f == 0)
            std::printf("first frame (builds the batches and uploads): %.1f ms\n",
                        std::chrono::duration<double, std::milli>(b - t0).count());
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : ms) sum += v;
    const RenderStats& st = rs.stats();
    std::printf("GL: %s\n", win->glDescription().c_str());
    std::printf("city: %d static boxes (%s), %zu cars, 48 point lights (%d used)\n", city.statics,
                batching ? "batched" : "not batched", city.cars.size() * 2, st.pointLights);
    std::printf("last frame: %d draws, %d triangles, %d static batches, %d culled\n", st.draws, st.triangles,
                st.staticBatches, st.culled);
    // Positions in the sorted list are cut to whole numbers: with 300 frames the median is entry
    // 150 and p95 entry 285. The fps figure comes from the mean, not the median.
    std::printf("1280x720, %d frames: mean %.2f ms/frame, median %.2f, p95 %.2f, max %.2f (%.0f fps)\n",
                static_cast<int>(ms.size()), sum / ms.size(), sorted[sorted.size() / 2],
                sorted[sorted.size() * 95 / 100], sorted.back(), 1000.0 * ms.size() / sum);
    // The CPU side alone: culling, light choice and sorting of one frame.
    RenderFrame scratch;
    auto c0 = std::chrono::steady_clock::now();
    // The same scratch frame is reused for the 50 passes, and nothing is drawn from it.
    for (int i = 0; i < 50; ++i) rs.buildFrame(scratch);
    auto c1 = std::chrono::steady_clock::now();
    std::printf("frame building on the CPU: %.3f ms/frame\n",
                std::chrono::duration<double, std::milli>(c1 - c0).count() / 50);
    if (!shot.empty()) rs.saveScreenshot(shot);
    return 0;
}
