// The minimap: its picture, the turning disc and the markers.
#include "game/hud/Minimap.h"

#include <algorithm>
#include <cmath>

#include "engine/core/MathUtil.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace taxi {

using eng::Vec2;
using eng::Vec3;

namespace {

// Map axes for a view heading: up on the map is the heading's forward, right its right.
struct MapAxes {
    float c, s;
    explicit MapAxes(float headingDeg)
        : c(std::cos(headingDeg * eng::kDeg2Rad)), s(std::sin(headingDeg * eng::kDeg2Rad)) {}
    // With the view heading east (90 degrees, c = 0, s = 1), a point 1 m east, {1, 0}, becomes {0,
    // 1}: straight up on the map. toWorld is the inverse.
    Vec2 toMap(Vec2 d) const { return {d.x * c - d.y * s, d.x * s + d.y * c}; }
    Vec2 toWorld(Vec2 m) const { return {m.x * c + m.y * s, -m.x * s + m.y * c}; }
};

// The picture's v runs from its north edge (top row) down.
Vec2 pictureUV(const eng::Rect& b, Vec2 w) { return {(w.x - b.x) / b.width, (b.yMax() - w.y) / b.height}; }

}  // namespace

// Walks round the circle in n steps, joining neighbouring corners to the centre, or to the inner
// circle when there is a hole. The corners stay put as the view turns; only their picture
// coordinates rotate.
void MinimapDisc::populate(eng::UiDrawContext& ctx) {
    const eng::Rect& r = ctx.rect;
    const Vec2 c = r.center();
    const float radius = std::min(r.width, r.height) * 0.5f;
    const eng::Color col = finalColor(ctx.alpha);
    const MapAxes axes(headingDeg);
    // At least 8, so a segment count of zero or less never becomes the divisor below.
    const int n = std::max(segments, 8);
    const Vec2 centreUV = pictureUV(bounds, centreWorld);
    const float inner = std::clamp(hole, 0.0f, 1.0f);
    // Gives corner i at a share of the radius, both on screen and in the picture. At heading 90
    // and worldRadius 110, corner 0 points right, {1, 0}, which toWorld turns into {0, -1}: 110 m
    // south, the right-hand side when facing east.
    auto at = [&](int i, float fraction, Vec2& local, Vec2& uv) {
        const float a = static_cast<float>(i) / static_cast<float>(n) * 6.2831853f;
        const Vec2 dir = Vec2{std::cos(a), std::sin(a)} * fraction;
        local = c + dir * radius;
        uv = pictureUV(bounds, centreWorld + axes.toWorld(dir * worldRadius));
    };
    Vec2 prevLocal, prevUV, prevInLocal, prevInUV;
    at(0, 1.0f, prevLocal, prevUV);
    at(0, inner, prevInLocal, prevInUV);
    // Step n lands on corner 0 again after a full turn, which closes the disc.
    for (int i = 1; i <= n; ++i) {
        Vec2 local, uv, inLocal, inUV;
        at(i, 1.0f, local, uv);
        if (inner > 0.0f) {
            at(i, inner, inLocal, inUV);
            const Vec2 p[4] = {prevInLocal, prevLocal, local, inLocal};
            const Vec2 t[4] = {prevInUV, prevUV, uv, inUV};
            ctx.quad(p, t, col, texture);
            prevInLocal = inLocal;
            prevInUV = inUV;
        } else {
            const Vec2 p[3] = {c, prevLocal, local};
            const Vec2 t[3] = {centreUV, prevUV, uv};
            ctx.triangle(p, t, col, texture);
        }
        prevLocal = local;
        prevUV = uv;
    }
}

void Minimap::onCreate() { eng::claimInstance(Instance, this); }

void Minimap::onDestroy() {
    if (Instance.get() == this) Instance.reset();
    if (ownsTexture_)
        if (auto* ui = world().findSystem<eng::UiSystem>(); ui && ui->textureStore())
            ui->textureStore()->destroyTexture(texture_);
}

void Minimap::SetPicture(const MinimapPicture& pic, int pixels) {
    // Width and height are divisors in fill and in pictureUV, so empty bounds become a unit
    // square.
    bounds_ = pic.bounds.width > 0 && pic.bounds.height > 0 ? pic.bounds : eng::Rect{0, 0, 1, 1};
    auto* ui = world().findSystem<eng::UiSystem>();
    eng::TextureStore* store = ui ? ui->textureStore() : nullptr;
    if (MinimapDisc* d = disc.get()) d->bounds = bounds_;
    if (!store || pixels <= 0) return;

    std::vector<uint8_t> rgba(static_cast<size_t>(pixels) * static_cast<size_t>(pixels) * 4);
    // Paints a world rectangle with pixel row 0 at the north edge, as pictureUV expects. Starts
    // round down and ends round up, so a road narrower than a pixel still shows; the clamps cut
    // off what lies outside. With bounds from 0 to 1024 and 512 pixels, x from 100 to 121 covers
    // columns 50 to 60.
    auto fill = [&](const eng::Rect& r, eng::Color c) {
        const float sx = static_cast<float>(pixels) / bounds_.width,
                    sy = static_cast<float>(pixels) / bounds_.height;
        const int x0 = std::clamp(static_cast<int>((r.x - bounds_.x) * sx), 0, pixels);
        const int x1 = std::clamp(static_cast<int>(std::ceil((r.xMax() - bounds_.x) * sx)), 0, pixels);
        const int y0 = std::clamp(static_cast<int>((bounds_.yMax() - r.yMax()) * sy), 0, pixels);
        const int y1 = std::clamp(static_cast<int>(std::ceil((bounds_.yMax() - r.y) * sy)), 0, pixels);
        const uint8_t px[4] = {static_cast<uint8_t>(c.r * 255), static_cast<uint8_t>(c.g * 255),
                               static_cast<uint8_t>(c.b * 255), static_cast<uint8_t>(c.a * 255)};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                std::copy(px, px + 4, &rgba[(static_cast<size_t>(y) * pixels + x) * 4]);
    };
    // Each fill overwrites what is under it, so this order is the layering: ground, blocks,
    // buildings, and roads on top.
    fill(bounds_, {0.18f, 0.26f, 0.20f, 1});
    for (const eng::Rect& r : pic.blocks) fill(r, {0.55f, 0.55f, 0.52f, 1});
    for (const eng::Rect& r : pic.buildings) fill(r, {0.36f, 0.38f, 0.44f, 1});
    for (const eng::Rect& r : pic.roads) fill(r, {0.12f, 0.12f, 0.14f, 1});
    // A repeated call replaces the earlier texture; on the first, ownsTexture_ is false and the
    // initial kWhiteTexture is left alone.
    if (ownsTexture_) store->destroyTexture(texture_);
    texture_ = store->createTexture(pixels, pixels, rgba.data(), true);
    ownsTexture_ = true;
    if (MinimapDisc* d = disc.get()) d->texture = texture_;
}

// Takes half the shorter side, as MinimapDisc::populate does, so markers and streets keep one
// scale; 100 stands in when there is no disc.
float Minimap::discRadiusUnits() const {
    MinimapDisc* d = disc.get();
    eng::RectTransform* rt = d ? d->rectTransform() : nullptr;
    if (!rt) return 100.0f;
    const Vec2 s = rt->size();
    return std::min(s.x, s.y) * 0.5f;
}

// Measured clockwise from world +z: forward {0, 0, 1} gives 0 and {1, 0, 0} gives 90. Without
// viewFrom the centre object decides, and a view straight up or down counts as 0.
float Minimap::headingDeg() const {
    eng::SceneObject* v = viewFrom.get();
    if (!v) v = centre.get();
    if (!v) return 0.0f;
    const Vec3 f = v->forward();
    return f.x * f.x + f.z * f.z > 1e-8f ? std::atan2(f.x, f.z) * eng::kRad2Deg : 0.0f;
}

// Turns the offset from the centre to the map's axes, then scales metres to units: with a 150-unit
// radius for 110 m, a point 55 m ahead lands 75 units up. Points beyond the rim are not limited
// here; onAfterFrame does that.
Vec2 Minimap::MapPoint(const Vec3& w) const {
    eng::SceneObject* c = centre.get();
    const Vec2 d = c ? Vec2{w.x - c->position().x, w.z - c->position().z} : Vec2{w.x, w.z};
    return MapAxes(headingDeg()).toMap(d) * (discRadiusUnits() / std::max(worldRadius, 1.0f));
}

eng::SceneObject* Minimap::makeDot(const eng::Color& color, Kind kind) {
    eng::SceneObject* layer = markerLayer.get();
    if (!layer) return nullptr;
    eng::SceneObject* o = world().createObject("Marker", layer);
    auto* rt = o->addComponent<eng::RectTransform>();
    const float size = kind == Kind::Player ? markerSize * 1.3f : markerSize;
    rt->sizeDelta = {size, size};
    auto* img = o->addComponent<eng::Image>();
    img->color = color;
    img->raycastTarget = false;
    return o;
}

void Minimap::addMarker(eng::SceneObject* target, const eng::Color& color, Kind kind) {
    if (!target) return;
    for (Marker& m : markers_)
        if (m.target.get() == target) {
            m.color = color;
            m.kind = kind;
            if (auto* img = m.dot ? m.dot->getComponent<eng::Image>() : nullptr) img->color = color;
            return;
        }
    // Without a marker layer the dot is null; the marker still counts, and onAfterFrame passes
    // over it.
    markers_.push_back({target, makeDot(color, kind), color, kind});
}

void Minimap::removeMarker(eng::SceneObject* target) {
    for (auto it = markers_.begin(); it != markers_.end(); ++it)
        if (it->target.get() == target) {
            if (eng::SceneObject* d = it->dot.get()) world().destroy(d);
            markers_.erase(it);
            return;
        }
}

bool Minimap::hasMarker(const eng::SceneObject* target) const {
    for (const Marker& m : markers_)
        if (m.target.get() == target) return true;
    return false;
}

int Minimap::markerCount() const { return static_cast<int>(markers_.size()); }

void Minimap::onAfterFrame() {
    eng::SceneObject* c = centre.get();
    const float heading = headingDeg();
    if (MinimapDisc* d = disc.get()) {
        d->headingDeg = heading;
        d->worldRadius = worldRadius;
        if (c) d->centreWorld = {c->position().x, c->position().z};
    }
    // Half a marker inside the edge: with a 150-unit radius and a 22-unit marker, dots stop at
    // 139.
    const float rim = discRadiusUnits() - markerSize * 0.5f;
    for (auto it = markers_.begin(); it != markers_.end();) {
        eng::SceneObject* t = it->target.get();
        // The target is gone, so its dot goes too; erase returns the next marker, and the loop
        // must not step again.
        if (!t) {
            if (eng::SceneObject* d = it->dot.get()) world().destroy(d);
            it = markers_.erase(it);
            continue;
        }
        if (eng::SceneObject* dot = it->dot.get()) {
            Vec2 p = MapPoint(t->position());
            const float len = p.length();
            // Where the player is headed stays on the rim when far; others just leave the map.
            const bool pinned = it->kind == Kind::Passenger || it->kind == Kind::Destination;
            // A destination at 278 units with the rim at 139 is scaled by a half: same direction,
            // on the rim.
            if (len > rim && pinned) p = p * (rim / len);
            dot->setActive(len <= rim || pinned);
            if (auto* rt = dot->getComponent<eng::RectTransform>()) {
                rt->anchoredPosition = p;
                // A marker turns with its object (the player's shows where they face).
                const Vec3 f = t->forward();
                // An object facing the way the view does gets 45 degrees, which stands the square
                // dot on a corner; one facing 90 degrees to the right of the view gets -45.
                rt->rotation = heading - std::atan2(f.x, f.z) * eng::kRad2Deg + 45.0f;
            }
        }
        ++it;
    }
}

}  // namespace taxi
