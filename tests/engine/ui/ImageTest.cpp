// Image geometry: plain quads, pictures, straight and radial fills, fade group alpha.
#include <cmath>

#include "UiFixture.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"

using namespace eng;
using uitest::UiFixture;

namespace {
// Area covered by the triangles of a draw list, in pixels.
float area(const DrawList2D& l) {
    // Each triangle adds half the absolute cross product of two of its edges, so winding does not
    // matter. A 200x100 quad gives 10000 + 10000 = 20000. Overlapping triangles would be counted
    // twice, which makes the sum catch them too.
    float a = 0;
    // Written as i + 2 < size so that an empty list ends the loop at once; size() - 2 would wrap
    // around, being unsigned.
    for (size_t i = 0; i + 2 < l.indices.size(); i += 3) {
        Vec2 p = l.vertices[l.indices[i]].pos, q = l.vertices[l.indices[i + 1]].pos,
             r = l.vertices[l.indices[i + 2]].pos;
        a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
    }
    return a;
}
}  // namespace

TEST_F(UiFixture, ImageDrawsItsRectangleWithPictureAndFadedColour) {
    // Centred on a 1920x1080 screen, the 200x100 element spans x 860..1060 and y 490..590. Vertex
    // 0 is the bottom-left corner and vertex 2 the top-right.
    RectTransform* rt = element("img", nullptr, {200, 100});
    Image* img = rt->object().addComponent<Image>();
    img->color = {1, 0, 0, 0.8f};
    img->setPicture(7, {0.5f, 0, 0.5f, 0.25f});
    // The group sits on the canvas, above the image, so its alpha has to reach the image through
    // the hierarchy: 0.8 * 0.5 = 0.4.
    auto* group = canvasObj->addComponent<FadeGroup>();
    group->alpha = 0.5f;
    DrawList2D l = draw();
    ASSERT_EQ(l.commands.size(), 1u);
    EXPECT_EQ(l.commands[0].texture, 7u);
    ASSERT_EQ(l.vertices.size(), 4u);
    EXPECT_NEAR(l.vertices[0].pos.x, 860, 1e-3f);
    EXPECT_NEAR(l.vertices[0].pos.y, 490, 1e-3f);
    EXPECT_NEAR(l.vertices[2].pos.x, 1060, 1e-3f);
    // uv: v = 0 is the top row, so the bottom-left corner takes the region's bottom.
    EXPECT_NEAR(l.vertices[0].uv.x, 0.5f, 1e-6f);
    EXPECT_NEAR(l.vertices[0].uv.y, 0.25f, 1e-6f);
    EXPECT_NEAR(l.vertices[2].uv.y, 0.0f, 1e-6f);
    EXPECT_NEAR(l.vertices[0].color.a, 0.4f, 1e-6f);
    // A fully faded image must add no vertices at all, not merely transparent ones.
    group->alpha = 0.0f;
    EXPECT_TRUE(draw().vertices.empty());
}

TEST_F(UiFixture, FillsCoverTheirShareOfTheRectangle) {
    RectTransform* rt = element("ring", nullptr, {200, 100});
    Image* img = rt->object().addComponent<Image>();
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        float share;
    };
    // For a radial amount of 0.125 the edge sweeps from the top middle to a corner, cutting off a
    // triangle of 100 * 50 / 2 = 2500, which is an eighth of 20000. The amount of -1 checks that
    // values below 0 are treated as empty.
    const Case cases[] = {
        {Image::FillMethod::Horizontal, Image::Left, 0.3f, 0.3f},
        {Image::FillMethod::Horizontal, Image::Right, 0.3f, 0.3f},
        {Image::FillMethod::Vertical, Image::Top, 0.75f, 0.75f},
        {Image::FillMethod::Radial360, Image::RadialTop, 0.25f, 0.25f},
        {Image::FillMethod::Radial360, Image::RadialTop, 0.125f, 0.125f},
        // Angles map onto the square's border, so only corner-aligned amounts split the area evenly.
        {Image::FillMethod::Radial360, Image::RadialBottom, 0.625f, 0.625f},
        {Image::FillMethod::Radial360, Image::RadialTop, 0.999f, 0.999f},
        {Image::FillMethod::Radial360, Image::RadialTop, 1.0f, 1.0f},
        {Image::FillMethod::Radial360, Image::RadialTop, 0.0f, 0.0f},
        {Image::FillMethod::Horizontal, Image::Left, -1.0f, 0.0f},
    };
    // One image serves all cases, so each must set method, origin and amount; anything left out
    // would carry over from the case before.
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        // The tolerance is a thousandth of the full area, 20 square pixels. The 0.999 case needs
        // it, since its edge does not stop at a corner.
        EXPECT_NEAR(area(draw()), 200 * 100 * c.share, 200 * 100 * 1e-3f)
            << static_cast<int>(c.method) << " " << c.amount;
    }
    // Right origin fills from the right edge.
    img->fillMethod = Image::FillMethod::Horizontal;
    // Half of 200 units from the right covers x 960..1060, which the area alone could not tell
    // from a left fill.
    img->fillOrigin = Image::Right;
    img->fillAmount = 0.5f;
    DrawList2D l = draw();
    EXPECT_NEAR(l.vertices[0].pos.x, 960, 1e-3f);
    EXPECT_NEAR(l.vertices[1].pos.x, 1060, 1e-3f);
}

TEST_F(UiFixture, ClockwiseRadialFillFromTheTopCoversTheRightSideFirst) {
    RectTransform* rt = element("ring", nullptr, {100, 100});
    Image* img = rt->object().addComponent<Image>();
    img->fillMethod = Image::FillMethod::Radial360;
    img->fillOrigin = Image::RadialTop;
    img->fillAmount = 0.25f;
    DrawList2D l = draw();
    // A quarter turn clockwise from the top is the upper right quadrant. The centre is (960, 540)
    // and y grows upwards, so no vertex may lie left of or below it.
    for (const Vertex2D& v : l.vertices) EXPECT_GE(v.pos.x, 960 - 1e-3f);
    for (const Vertex2D& v : l.vertices) EXPECT_GE(v.pos.y, 540 - 1e-3f);
}

TEST_F(UiFixture, InactiveObjectsDisabledGraphicsAndLaterCanvasesOrder) {
    RectTransform* a = element("a", nullptr, {10, 10});
    a->object().addComponent<Image>()->color = Color::red();
    RectTransform* b = element("b", nullptr, {10, 10});
    Image* bi = b->object().addComponent<Image>();
    SceneObject* top = world.createObject("Top");
    // The canvas with the higher sortOrder is drawn later, so the image on Top has to come last in
    // the list.
    top->addComponent<Canvas>()->sortOrder = 5;
    canvas->sortOrder = 1;
    SceneObject* t = world.createObject("t", top);
    t->addComponent<RectTransform>();
    t->addComponent<Image>()->color = Color::blue();
    DrawList2D l = draw();
    // Three quads of four vertices: a at 0..3, b at 4..7 and t at 8..11, which is why index 8 must
    // be blue.
    ASSERT_EQ(l.vertices.size(), 12u);
    EXPECT_EQ(l.vertices[0].color, Color::red());
    EXPECT_EQ(l.vertices[8].color, Color::blue());
    // Two ways of hiding are tried together, switching off just the graphic and deactivating the
    // whole object. Only the quad on Top remains.
    bi->setEnabled(false);
    a->object().setActive(false);
    EXPECT_EQ(draw().vertices.size(), 4u);
}
