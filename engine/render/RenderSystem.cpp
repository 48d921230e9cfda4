// Frame building: lights, static batches, per-camera culling, light assignment and sorting.
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/HeadlessRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngWriter.h"
#include "engine/scene/SceneObject.h"

namespace eng {

namespace {

// Turns the registered cameras, lights and mesh renderers into a RenderFrame and passes it to the
// backend. Lights are ranked first, because draws refer to them by index; renderers are then split
// between the static batcher and a dynamic list, each camera culls and sorts both groups, and
// overlays come last. The frame holds raw pointers to meshes, materials and draw lists, so it is
// usable only while those stay alive and unchanged. The helpers at the top do the culling tests
// and choose the lights of a draw.
struct Plane {
    float a, b, c, d;
};

// The six planes of a view-projection matrix (normals pointing inward).
void frustumPlanes(const Mat4& m, Plane out[6]) {
    // A point is in view when its clip coordinates satisfy -w <= x <= w, and likewise for y and z.
    // Each half of that is one plane: the w row plus or minus another row, at least 0 inside. The
    // planes are not normalized, so only the sign of a plane test means anything, not its size.
    auto row = [&](int r) { return Vec4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto mk = [](Vec4 p, Vec4 q, float s) {
        return Plane{p.x + s * q.x, p.y + s * q.y, p.z + s * q.z, p.w + s * q.w};
    };
    out[0] = mk(r3, r0, 1);
    out[1] = mk(r3, r0, -1);
    out[2] = mk(r3, r1, 1);
    out[3] = mk(r3, r1, -1);
    out[4] = mk(r3, r2, 1);
    out[5] = mk(r3, r2, -1);
}

// Rejects a box only when it lies wholly outside one plane. A large box near a frustum corner can
// pass while being out of view, which costs a draw but never loses something visible.
bool boxVisible(const Plane planes[6], const Bounds& b) {
    for (int i = 0; i < 6; ++i) {
        const Plane& p = planes[i];
        // The box corner farthest along the plane normal.
        float x = p.a >= 0 ? b.max.x : b.min.x;
        float y = p.b >= 0 ? b.max.y : b.min.y;
        float z = p.c >= 0 ? b.max.z : b.min.z;
        if (p.a * x + p.b * y + p.c * z + p.d < 0) return false;
    }
    return true;
}

// Distance to the nearest point of the box, 0 when the point is inside it.
float distanceToBox(const Vec3& p, const Bounds& b) {
    Vec3 q{std::clamp(p.x, b.min.x, b.max.x), std::clamp(p.y, b.min.y, b.max.y),
           std::clamp(p.z, b.min.z, b.max.z)};
    return (q - p).length();
}

// Whether a distance lies in a renderer's range [min, max) (0 for no limit) scaled by the quality.
bool inDrawRange(float d, float minDistance, float maxDistance, float scale) {
    // The lower limit is inclusive and the upper exclusive, so two models meeting at 50 never both
    // draw or both vanish: at scale 0.5 the switch is at 25, and a distance of exactly 25 takes
    // the far one.
    if (minDistance > 0.0f && d < minDistance * scale) return false;
    return !(maxDistance > 0.0f && d >= maxDistance * scale);
}

void assignLights(DrawItem& item, const Bounds& b, const std::vector<PointLightData>& lights) {
    item.lightCount = 0;
    if (lights.empty()) return;
    // Nearest first: lights arrive sorted by distance to the camera, which is close enough for the
    // few that overlap one surface; keep the ones nearest this surface when there are too many.
    std::pair<float, uint8_t> found[32];
    int n = 0;
    Vec3 c = b.center();
    // Light indices are stored in a byte, hence the bound on i.
    for (size_t i = 0; i < lights.size() && i < 255; ++i) {
        if (!b.intersectsSphere(lights[i].position, lights[i].range)) continue;
        float d = (lights[i].position - c).sqrLength();
        // At most 32 overlapping lights are considered; since the list is ordered, those passed
        // over rank lower for the main camera.
        if (n < 32) found[n++] = {d, static_cast<uint8_t>(i)};
    }
    // Pairs compare by squared distance first and index second, so equal distances still give the
    // same choice each frame.
    if (n > kMaxLightsPerDraw) std::partial_sort(found, found + kMaxLightsPerDraw, found + n);
    int keep = std::min(n, kMaxLightsPerDraw);
    for (int i = 0; i < keep; ++i) item.lights[i] = found[i].second;
    // In frame order, so that neighbouring parts lit alike compare equal and draw as one.
    std::sort(item.lights, item.lights + keep);
    item.lightCount = static_cast<uint8_t>(keep);
}

// Comparing element by element works because assignLights leaves the indices in ascending order.
bool sameLights(const DrawItem& a, const DrawItem& b) {
    return a.lightCount == b.lightCount && std::equal(a.lights, a.lights + a.lightCount, b.lights);
}

}  // namespace

RenderSystem::RenderSystem() : renderer_(std::make_unique<HeadlessRenderer>()) {}
RenderSystem::RenderSystem(World& world) : RenderSystem() { world_ = &world; }
RenderSystem::~RenderSystem() = default;

void RenderSystem::setRenderer(std::unique_ptr<Renderer> r) {
    // renderer_ is never null, which lets the other methods call it unchecked.
    renderer_ = r ? std::move(r) : std::make_unique<HeadlessRenderer>();
}

void RenderSystem::addOverlay(const DrawList2D* list) {
    // Null and repeated lists are ignored. The list is kept by pointer, so its owner must remove
    // it before destroying it.
    if (list && std::find(overlays_.begin(), overlays_.end(), list) == overlays_.end())
        overlays_.push_back(list);
}
void RenderSystem::removeOverlay(const DrawList2D* list) {
    overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), list), overlays_.end());
}

void RenderSystem::addRenderer(MeshRenderer* r) {
    if (std::find(renderers_.begin(), renderers_.end(), r) == renderers_.end()) renderers_.push_back(r);
}
void RenderSystem::removeRenderer(MeshRenderer* r) {
    renderers_.erase(std::remove(renderers_.begin(), renderers_.end(), r), renderers_.end());
    // The batcher was given this pointer too if the renderer was static, so it has to be told as
    // well.
    batcher_.remove(r);
}
void RenderSystem::addLight(Light* l) {
    if (std::find(lights_.begin(), lights_.end(), l) == lights_.end()) lights_.push_back(l);
}
void RenderSystem::removeLight(Light* l) {
    lights_.erase(std::remove(lights_.begin(), lights_.end(), l), lights_.end());
}
void RenderSystem::addCamera(Camera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void RenderSystem::removeCamera(Camera* c) {
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
}

void RenderSystem::prepareBatches() {
    // A slice a frame, by vertices (not by the clock, so that every machine does the same).
    constexpr size_t kVerticesPerFrame = 60000;
    size_t left = kVerticesPerFrame;
    batcher_.forEachBatch([&](const StaticBatcher::Batch& b) {
        // A batch is uploaded whole if any budget is left: with 50000 and then 30000 vertices both
        // go in one frame. The min keeps the unsigned budget from wrapping below 0, and batches
        // already prepared cost nothing, so later frames carry on where this one stopped.
        if (left > 0 && renderer_->prepareMesh(b.mesh)) left -= std::min(left, b.mesh.positions.size());
    });
}

void RenderSystem::render() {
    if (renderer_->headless() && !renderWhenHeadless) {
        // Nothing is drawn, but buffers of meshes that died still have to be forgotten.
        renderer_->releaseMeshes(takeDestroyedMeshIds());
        return;
    }
    drawFrame();
    if (window_) window_->present();
}

void RenderSystem::renderNow() { drawFrame(); }

void RenderSystem::drawFrame() {
    // Ids of destroyed meshes are handed over before the new frame is built and drawn, so stale
    // buffers go first.
    renderer_->releaseMeshes(takeDestroyedMeshIds());
    buildFrame(frame_);
    renderer_->draw(frame_);
}

void RenderSystem::buildFrame(RenderFrame& f) {
    f.passes.clear();
    f.pointLights.clear();
    f.overlays.clear();
    stats_ = {};
    if (window_) {
        f.width = window_->drawableWidth();
        f.height = window_->drawableHeight();
    } else {
        f.width = Screen::width();
        f.height = Screen::height();
    }

    // --- lighting ---
    SceneLighting& L = f.lighting;
    L.skyAmbient = settings.skyAmbient * settings.ambientIntensity;
    L.groundAmbient = settings.groundAmbient * settings.ambientIntensity;
    L.fog = settings.fog;
    L.fogColor = settings.fogColor;
    L.fogStart = settings.fogStart;
    // Keeps the fog end at least 0.01 beyond its start, so the fog range has a positive length.
    L.fogEnd = std::max(settings.fogEnd, settings.fogStart + 0.01f);
    L.sunColor = Color::black();
    float bestSun = -1.0f;
    Camera* mainCam = Camera::main();
    Vec3 focus = mainCam ? mainCam->object().position() : Vec3{};
    struct Candidate {
        float key;
        PointLightData d;
    };
    std::vector<Candidate> points;
    for (Light* l : lights_) {
        // Written as a negated comparison so that a NaN intensity is skipped too.
        if (!l->isActiveAndEnabled() || !(l->intensity > 0.0f)) continue;
        if (l->type == LightType::Directional) {
            float power = l->intensity * std::max({l->color.r, l->color.g, l->color.b});
            // One directional light becomes the sun: the one with the greatest intensity times
            // largest colour channel. Colour (0.5, 1, 0.2) at intensity 2 scores 2. On a tie the
            // one registered first stays.
            if (power > bestSun) {
                bestSun = power;
                // The light's forward axis is the way its rays travel, while the frame wants the
                // direction toward the sun.
                L.sunDirection = -(l->object().forward().normalized());
                L.sunColor = l->color * l->intensity;
                L.sunColor.a = 1.0f;
            }
        } else if (l->range > 0.0f) {
            PointLightData d{l->object().position(), l->range, l->color, l->intensity};
            // Ranks by distance to the edge of the light's reach, not to its centre: a light 50
            // away with range 20 scores 30 and beats one 35 away with range 2, which scores 33.
            // The key is negative when the focus is inside the range.
            float dist = (d.position - focus).length() - d.range;
            points.push_back({dist, d});
        }
    }
    std::sort(points.begin(), points.end(),
              [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
    // Capped at 255 whatever the setting, because draws keep light indices in a byte.
    int maxLights = std::clamp(settings.maxPointLights, 0, 255);
    for (size_t i = 0; i < points.size() && static_cast<int>(i) < maxLights; ++i)
        f.pointLights.push_back(points[i].d);
    stats_.pointLights = static_cast<int>(f.pointLights.size());

    // --- static batches ---
    // A scene still being built is not drawn (the loading screen covers it).
    const bool building = world_ && world_->sceneBuildPending();
    staticScratch_.clear();
    std::vector<MeshRenderer*> dynamic;
    dynamic.reserve(renderers_.size());
    for (MeshRenderer* r : renderers_) {
        if (!r->visible || !r->isActiveAndEnabled() || !r->mesh || !r->drawnMaterial()) continue;
        if (r->mesh->indices.empty()) continue;
        std::string why;
        if (!r->mesh->valid(&why)) {
            // One flag serves the whole system, so only the first invalid mesh is logged instead
            // of one line per mesh per frame.
            if (!warnedInvalid_) {
                log::error("Renderer: mesh '" + r->mesh->name + "' of '" + r->object().name +
                           "' not drawn: " + why);
                warnedInvalid_ = true;
            }
            continue;
        }
        // Transparent renderers stay dynamic even when marked static: they need sorting back to
        // front one by one, and batch draws go into the opaque list.
        if (r->isStatic && !r->drawnMaterial()->transparent)
            staticScratch_.push_back(r);
        else if (!building)
            dynamic.push_back(r);
    }
    batcher_.chunkSize = settings.staticChunkSize;
    // Batched while it builds too, so that its first drawn frame does not batch the whole city.
    batcher_.update(staticScratch_);
    if (building) prepareBatches();
    stats_.staticBatches = batcher_.batchCount();
    stats_.batchesRebuilt = batcher_.rebuiltLastUpdate();

    // --- passes ---
    std::vector<Camera*> cams;
    for (Camera* c : cameras_)
        if (!building && c->isActiveAndEnabled()) cams.push_back(c);
    // Lower depth draws first; a stable sort keeps cameras of equal depth in registration order.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (Camera* cam : cams) {
        Rect pr = cam->pixelRect();
        if (pr.width < 1.0f || pr.height < 1.0f) continue;
        CameraPass p;
        p.view = cam->worldToCameraMatrix();
        p.projection = cam->projectionMatrix();
        p.position = cam->object().position();
        p.x = static_cast<int>(std::lround(pr.x));
        p.y = static_cast<int>(std::lround(pr.y));
        p.width = static_cast<int>(std::lround(pr.width));
        p.height = static_cast<int>(std::lround(pr.height));
        p.clearColor = cam->clearFlags == CameraClear::SolidColor || cam->clearFlags == CameraClear::Sky;
        p.clearDepth = cam->clearFlags != CameraClear::Nothing;
        p.sky = cam->clearFlags == CameraClear::Sky;
        p.background = cam->backgroundColor;
        Plane planes[6];
        // Projection times view takes world positions to clip space, so the planes are in world
        // space and can be tested against world boxes directly.
        frustumPlanes(p.projection * p.view, planes);
        LayerMask mask = cam->cullingMask;
        // Negative scales count as 0, where minimum distances stop mattering and anything with a
        // maximum distance is left out.
        const float scale = std::max(settings.detailDistanceScale, 0.0f);
        const bool fogCull = L.fog && settings.cullBeyondFog;
        // Measures to the nearest point of the box, so something large that starts inside the
        // fog's end is kept. Materials without fog are exempt, as they would still show clearly
        // out there.
        auto pastFog = [&](const Material& m, const Bounds& b) {
            return fogCull && m.fog && distanceToBox(p.position, b) > L.fogEnd;
        };

        batcher_.forEachBatch([&](const StaticBatcher::Batch& b) {
            if (!(mask & layerBit(b.layer))) return;
            // The range is measured to the batch's cell but the fog to its actual bounds: the cell
            // gives batches of one chunk the same switching distance whatever their contents.
            if (!inDrawRange(distanceToBox(p.position, b.cell), b.minDistance, b.maxDistance, scale) ||
                pastFog(b.material, b.bounds)) {
                ++stats_.beyondRange;
                return;
            }
            if (!boxVisible(planes, b.bounds)) {
                ++stats_.culled;
                return;
            }
            // The parts in view, neighbours in the index list lit alike drawn as one run.
            DrawItem run;
            Bounds runBounds;
            auto flush = [&] {
                if (run.indexCount == 0) return;
                run.distance = (runBounds.center() - p.position).length();
                p.opaque.push_back(run);
                stats_.triangles += static_cast<int>(run.indexCount / 3);
                // A count of 0 marks the run as empty, which makes the next flush do nothing if no
                // part has started a new one.
                run.indexCount = 0;
            };
            for (const StaticBatcher::Part& part : b.parts) {
                if (part.indexCount == 0) continue;
                if (!boxVisible(planes, part.bounds)) {
                    // A hidden part leaves a gap in the indices, so the run ends here.
                    flush();
                    continue;
                }
                DrawItem it;
                it.mesh = &b.mesh;
                it.material = &b.material;
                assignLights(it, part.bounds, f.pointLights);
                // Parts join only when their indices touch and their lights match. Parts at 0 and
                // 300 with 300 indices each become one draw of 600; if the second is lit
                // differently they stay two draws.
                if (run.indexCount > 0 && run.firstIndex + run.indexCount == part.firstIndex &&
                    sameLights(run, it)) {
                    run.indexCount += part.indexCount;
                    // The bounds grow with the run, as its sorting distance is taken from their
                    // centre at flush.
                    runBounds.add(part.bounds);
                    continue;
                }
                flush();
                run = it;
                run.firstIndex = part.firstIndex;
                run.indexCount = part.indexCount;
                runBounds = part.bounds;
            }
            flush();
        });
        for (MeshRenderer* r : dynamic) {
            if (!(mask & layerBit(r->object().layer))) continue;
            Mat4 model = r->object().localToWorld();
            // Bounds are recomputed from the current pose for each camera, so moving objects need
            // no notice to the system.
            Bounds wb = r->mesh->bounds().transformed(model);
            if (!inDrawRange(distanceToBox(p.position, wb), r->minDistance, r->maxDistance, scale) ||
                pastFog(*r->drawnMaterial(), wb)) {
                ++stats_.beyondRange;
                continue;
            }
            if (!boxVisible(planes, wb)) {
                ++stats_.culled;
                continue;
            }
            DrawItem it;
            it.mesh = r->mesh.get();
            it.material = r->drawnMaterial();
            it.model = model;
            it.distance = (wb.center() - p.position).length();
            assignLights(it, wb, f.pointLights);
            (it.material->transparent ? p.transparent : p.opaque).push_back(it);
            stats_.triangles += r->mesh->triangleCount();
        }
        // Near surfaces go first so that the depth test can reject hidden pixels behind them; this
        // mixes batch runs and dynamic draws.
        std::sort(p.opaque.begin(), p.opaque.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
        std::stable_sort(p.transparent.begin(), p.transparent.end(),
                         [](const DrawItem& a, const DrawItem& b) {
                             // The render queue outranks distance, so a material with a higher
                             // queue draws later even when it is farther away. Within a queue the
                             // far ones go first, as blending needs what lies behind to be there
                             // already.
                             if (a.material->renderQueue != b.material->renderQueue)
                                 return a.material->renderQueue < b.material->renderQueue;
                             return a.distance > b.distance;
                         });
        stats_.draws += static_cast<int>(p.opaque.size() + p.transparent.size());
        f.passes.push_back(std::move(p));
    }
    stats_.passes = static_cast<int>(f.passes.size());
    f.clearWhenNoCamera = Color::black();

    // --- interface ---
    overlay_.clear();
    // Handlers run after the 3D passes are built, so they can read this frame's pass and culling
    // figures from stats().
    onBuildOverlay.invoke(overlay_);
    // The system's own overlay goes below the added ones, and only when something was drawn into
    // it.
    if (!overlay_.commands.empty()) f.overlays.push_back(&overlay_);
    for (const DrawList2D* o : overlays_) f.overlays.push_back(o);
}

bool RenderSystem::capture(int& width, int& height, std::vector<uint8_t>& rgba) {
    if (renderer_->headless()) return false;
    // Draws without presenting, so the window keeps showing its previous picture while the pixels
    // are read back.
    drawFrame();
    return renderer_->readPixels(width, height, rgba);
}

bool RenderSystem::saveScreenshot(const std::string& path) {
    if (renderer_->headless()) {
        log::warning("Renderer: no screenshot without a picture (headless): " + path);
        return false;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!capture(w, h, px)) {
        log::error("Renderer: could not read the picture back for " + path);
        return false;
    }
    std::string err;
    if (!writePng(path, w, h, px.data(), &err)) {
        log::error("Renderer: screenshot not written: " + err);
        return false;
    }
    log::info("Renderer: screenshot " + path + " (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    return true;
}

}  // namespace eng
