// Layout of the wanted panel and the star picture.
#include "game/police/WantedPanel.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace taxi {

using eng::RectTransform;
using eng::SceneObject;
using eng::Vec2;

namespace {

// A white five-pointed star on a clear square, edges smoothed by 4x4 samples a pixel.
eng::TextureId starTexture(eng::World& world) {
    constexpr int kSize = 64;
    auto* rs = world.findSystem<eng::RenderSystem>();
    // With no render system there is nothing to create a texture in, so the caller gets the plain
    // white texture and leaves the star images without a picture.
    if (!rs) return eng::kWhiteTexture;
    Vec2 pts[10];
    // The ten corners lie 36 degrees apart and alternate between the outer radius 0.48 and the
    // inner radius 0.2. Corner 0 has sine 0 and cosine 1, which puts it at (0.5, 0.04), the tip
    // nearest the y = 0 edge.
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 5.0f;
        const float r = (i % 2 == 0) ? 0.48f : 0.2f;
        pts[i] = {0.5f + r * std::sin(a), 0.52f - r * std::cos(a)};
    }
    // Even-odd test: every outline edge crossed to the right of the point flips the answer, so an
    // odd number of crossings means inside. The first comparison lets through only edges whose
    // ends lie on different sides of y, which also keeps the division from ever having a zero
    // divisor. j trails i and starts at 9, so the edge closing the outline is tested too.
    auto inside = [&](float x, float y) {
        bool in = false;
        for (int i = 0, j = 9; i < 10; j = i++)
            if ((pts[i].y > y) != (pts[j].y > y) &&
                x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                in = !in;
        return in;
    };
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            int n = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    n += inside((static_cast<float>(x) + (sx + 0.5f) / 4.0f) / kSize,
                                (static_cast<float>(y) + (sy + 0.5f) / 4.0f) / kSize);
            uint8_t* p = &rgba[static_cast<size_t>((y * kSize + x) * 4)];
            // The colour is white even where the pixel is clear, so smoothing between neighbouring
            // pixels brings no dark rim into the edge.
            p[0] = p[1] = p[2] = 255;
            // The 0 to 16 hits become alpha: 16 gives 255, 8 gives 127 and 0 gives 0.
            p[3] = static_cast<uint8_t>(n * 255 / 16);
        }
    return rs->textures().createTexture(kSize, kSize, rgba.data(), true);
}

RectTransform* element(eng::Scene& s, SceneObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                       Vec2 size) {
    SceneObject* o = s.createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

}  // namespace

// Each call creates a fresh set of objects without looking for an existing one. The result holds
// bare pointers to them.
WantedPanelObjects WantedPanel::build(eng::Scene& s) {
    WantedPanelObjects w;
    SceneObject* canvas = s.createObject("WantedCanvas");
    auto* c = canvas->addComponent<eng::Canvas>();
    c->referenceResolution = {1920, 1080};
    c->sortOrder = 50;
    canvas->addComponent<RectTransform>();
    w.canvas = canvas;

    // Stars, top centre on a dark strip.
    RectTransform* panel = element(s, canvas, "WantedUI", {0.5f, 1.0f}, {0, -62}, {430, 92});
    auto* bg = panel->object().addComponent<eng::Image>();
    bg->color = {0.06f, 0.08f, 0.12f, 0.55f};
    bg->raycastTarget = false;
    w.wantedUI = &panel->object();
    const eng::TextureId star = starTexture(s.world());
    // The centres fall at x = 160, 80, 0, -80 and -160. Stars 72 wide leave gaps of 8, and the row
    // spans 392 of the panel's 430.
    for (int i = 0; i < 5; ++i) {
        // Star 0 on the right: the row reads from right to left like the rest of the interface.
        RectTransform* rt = element(s, &panel->object(), "Star" + std::to_string(i + 1), {0.5f, 0.5f},
                                    {160.0f - 80.0f * i, 0}, {72, 72});
        auto* img = rt->object().addComponent<eng::Image>();
        if (star != eng::kWhiteTexture) img->setPicture(star);
        img->raycastTarget = false;
        w.stars[static_cast<size_t>(i)] = img;
    }

    // The pursuit message or the countdown under the stars, on a dark strip that belongs to the
    // stars' panel (shown while wanted) so the text alone comes and goes.
    auto* strip = element(s, &panel->object(), "TimerStrip", {0.5f, 0.5f}, {0, -88}, {520, 70})
                      ->object()
                      .addComponent<eng::Image>();
    strip->color = {0.06f, 0.08f, 0.12f, 0.6f};
    strip->raycastTarget = false;
    // The text hangs on the canvas, not on the strip, so its place is worked out to match: the
    // panel's -62 plus the strip's -88 is -150, and the sizes are equal. Move or resize the two
    // together.
    RectTransform* timer = element(s, canvas, "EscapeTimer", {0.5f, 1.0f}, {0, -150}, {520, 70});
    auto* tt = timer->object().addComponent<eng::Text>();
    tt->fontSize = 44;
    tt->bold = true;
    tt->alignment = eng::TextAnchor::MiddleCenter;
    tt->color = {1.0f, 0.35f, 0.3f, 1.0f};
    tt->raycastTarget = false;
    w.escapeTimerText = tt;

    // Developer status under the traffic overlay's text.
    RectTransform* dbg = element(s, canvas, "WantedDebug", {0.0f, 1.0f}, {24, -300}, {900, 120});
    // With the pivot in the top left corner, the offset of 24 and -300 places that corner.
    dbg->pivot = {0.0f, 1.0f};
    auto* dt = dbg->object().addComponent<eng::Text>();
    dt->fontSize = 26;
    dt->color = {0.6f, 0.9f, 1.0f, 1.0f};
    dt->raycastTarget = false;
    dbg->object().setActive(false);
    w.debugText = dt;

    // The arrest fade covers everything, controls included.
    SceneObject* fadeCanvas = s.createObject("ArrestFadeCanvas");
    auto* fc = fadeCanvas->addComponent<eng::Canvas>();
    fc->referenceResolution = {1920, 1080};
    fc->sortOrder = 900;
    fadeCanvas->addComponent<RectTransform>();
    SceneObject* black = s.createObject("BlackScreen", fadeCanvas);
    black->addComponent<RectTransform>()->fillParent();
    auto* bi = black->addComponent<eng::Image>();
    // Black but fully clear at the start; WantedSystem::setFade later changes only the alpha.
    bi->color = {0, 0, 0, 0};
    w.blackScreen = bi;
    return w;
}

}  // namespace taxi
