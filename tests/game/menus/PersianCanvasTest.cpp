// A canvas with an image, a Persian line shaped by Fa.faConvert in a plain text and the same
// logical line in a right-to-left text: both must draw the same glyphs in the same visual order.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RtlText.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/common/Fa.h"

using namespace eng;

namespace {

class MemoryTextures : public TextureStore {
public:
    TextureId createTexture(int, int, const uint8_t*, bool) override { return next_++; }
    void updateTexture(TextureId, int, int, int, int, const uint8_t*) override { ++updates; }
    void destroyTexture(TextureId) override {}
    int updates = 0;

private:
    TextureId next_ = 1;
};

std::vector<uint32_t> glyphIds(const TextLayout& l) {
    std::vector<uint32_t> ids;
    for (const LaidGlyph& g : l.glyphs) ids.push_back(g.glyph);
    return ids;
}

}  // namespace

TEST(PersianCanvas, PlainShapedTextAndRightToLeftTextDrawTheSameGlyphs) {
    MemoryTextures store;
    World world;
    UiSystem& ui = world.system<UiSystem>();
    ui.useInput = false;
    ui.setTextureStore(&store);
    ui.setScreenSize({1280, 720});
    SceneObject* root = world.createObject("Canvas");
    root->addComponent<Canvas>();

    auto add = [&](const char* name, Vec2 pos) {
        SceneObject* o = world.createObject(name, root);
        auto* rt = o->addComponent<RectTransform>();
        rt->sizeDelta = {900, 120};
        rt->anchoredPosition = pos;
        return o;
    };
    Image* panel = add("panel", {0, 0})->addComponent<Image>();
    panel->color = {0.1f, 0.1f, 0.2f, 0.9f};

    // "Taxi passenger" (no lam-alef, which the shaper would join into one ligature).
    const std::string logical = "\u0645\u0633\u0627\u0641\u0631 \u062A\u0627\u06A9\u0633\u06CC";
    Text* plain = add("plain", {0, 150})->addComponent<Text>();
    plain->text = taxi::Fa::faConvert(logical);
    plain->fontSize = 48;
    RtlText* rtl = add("rtl", {0, -150})->addComponent<RtlText>();
    rtl->text = logical;
    rtl->fontSize = 48;
    rtl->alignment = TextAnchor::UpperLeft;

    DrawList2D list;
    ui.buildDrawList(list);

    const TextLayout& a = plain->lastLayout();
    const TextLayout& b = rtl->lastLayout();
    ASSERT_EQ(a.glyphs.size(), 11u);  // ten letters and the space
    ASSERT_EQ(b.glyphs.size(), a.glyphs.size());
    EXPECT_EQ(glyphIds(a), glyphIds(b));
    for (const LaidGlyph& g : a.glyphs) EXPECT_GE(g.face, 0);
    // Visual order: the logical first letter (meem) is drawn rightmost in both.
    EXPECT_EQ(b.glyphs.back().source, 0u);
    EXPECT_EQ(a.glyphs.front().source, 0u);  // the plain text was given mirrored
    for (size_t i = 1; i < a.glyphs.size(); ++i) {
        EXPECT_GT(a.glyphs[i].penX, a.glyphs[i - 1].penX);
        EXPECT_GT(b.glyphs[i].penX, b.glyphs[i - 1].penX);
    }
    // The image quad first, then one quad per drawn glyph (the space has no bitmap).
    ASSERT_GE(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[0].texture, kWhiteTexture);
    EXPECT_FALSE(list.commands[0].alphaTexture);
    EXPECT_EQ(list.commands[0].indexCount, 6u);
    size_t glyphQuads = 0;
    for (const DrawCommand2D& c : list.commands)
        if (c.alphaTexture) glyphQuads += c.indexCount / 6;
    EXPECT_EQ(glyphQuads, 2u * 10u);
    EXPECT_GT(store.updates, 0);
}
