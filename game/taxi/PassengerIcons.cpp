// Icon drawings: person, lightning, clock, crown, hat with dark glasses, arrow, coin.
#include "game/taxi/PassengerIcons.h"

#include <cmath>

#include "game/menus/IconPainter.h"

namespace taxi {

using eng::Color;
using eng::Vec2;

namespace {

// Paints the taxi interface's pictures onto one sheet and hands out their texture regions. upload
// calls paintSheet, which puts the type icons in row 0, the arrow, still coin, ring and disc in
// row 1 and the spin frames in row 2, then turns the same columns and rows into regions. The two
// methods agree on this layout by position only, so a picture moved in one has to move in the
// other. Within a picture, later shapes are meant to cover earlier ones, so the drawing order
// matters.
const Color kWhite{1, 1, 1, 1};
const Color kShade{0.72f, 0.72f, 0.72f, 1};
const Color kDark{0.08f, 0.08f, 0.1f, 1};

// Offsets and radii shrink together towards the corner (x, y): at scale 0.9 the head's centre sits
// 28.8 pixels in instead of 32.
void person(IconPainter& p, float x, float y, float scale, const Color& c) {
    p.disc({x + 32 * scale, y + 20 * scale}, 11 * scale, c);
    p.ellipse({x + 32 * scale, y + 56 * scale}, {21 * scale, 22 * scale}, c);
}

}  // namespace

// Types without a case of their own, such as Normal and Girl, get the plain figure.
void PassengerIcons::paintTypeIcon(IconPainter& p, PassengerType type, int ix, int iy) {
    const float x = static_cast<float>(ix), y = static_cast<float>(iy);
    switch (type) {
        case PassengerType::Rusher:
            // A figure with speed streaks behind it.
            person(p, x + 6, y, 0.9f, kWhite);
            for (int k = 0; k < 3; ++k)
                p.line({x + 4, y + 26 + k * 9.0f}, {x + 18, y + 26 + k * 9.0f}, 4, kWhite);
            break;
        case PassengerType::Impatient:
            // A clock whose hands point at "late".
            p.ring({x + 32, y + 32}, 21, 28, kWhite);
            // The face is mostly transparent so the solid white hands stand out against it; the
            // dark hub goes on last to cover their joint.
            p.disc({x + 32, y + 32}, 20, {1, 1, 1, 0.35f});
            p.line({x + 32, y + 32}, {x + 32, y + 16}, 5, kWhite);
            p.line({x + 32, y + 32}, {x + 44, y + 38}, 5, kWhite);
            p.disc({x + 32, y + 32}, 4, kDark);
            break;
        case PassengerType::VIP:
            // A crown with three jewels.
            p.polygon({{x + 8, y + 50},
                       {x + 8, y + 20},
                       {x + 21, y + 34},
                       {x + 32, y + 12},
                       {x + 43, y + 34},
                       {x + 56, y + 20},
                       {x + 56, y + 50}},
                      kWhite);
            p.rect({x + 8, y + 52}, {x + 56, y + 58}, kShade);
            // Each jewel sits one pixel above its tip: 11 over the middle tip at 12, 19 over the
            // outer tips at 20.
            for (float jx : {8.0f, 32.0f, 56.0f})
                p.disc({x + jx, y + (jx == 32.0f ? 11.0f : 19.0f)}, 4.5f, kWhite);
            break;
        case PassengerType::Suspicious:
            // Brimmed hat and dark glasses over a face.
            p.ellipse({x + 32, y + 56}, {21, 16}, kWhite);
            p.disc({x + 32, y + 30}, 13, kWhite);
            p.rect({x + 20, y + 6}, {x + 44, y + 20}, kWhite);
            p.rect({x + 10, y + 18}, {x + 54, y + 23}, kWhite);
            p.rect({x + 20, y + 27}, {x + 44, y + 33}, kDark);
            p.rect({x + 17, y + 27}, {x + 23, y + 31}, kDark);
            break;
        default:
            person(p, x, y, 1.0f, kWhite);
            break;
    }
}

void PassengerIcons::paintArrow(IconPainter& p, int ix, int iy) {
    const float x = static_cast<float>(ix), y = static_cast<float>(iy);
    // Drawn pointing up, with a dark outline so it reads over any street.
    p.polygon({{x + 32, y + 2},
               {x + 60, y + 34},
               {x + 44, y + 34},
               {x + 44, y + 62},
               {x + 20, y + 62},
               {x + 20, y + 34},
               {x + 4, y + 34}},
              kDark);
    // Inset from the dark shape and painted after it, which leaves a 4-pixel border along the
    // shaft: 24 to 40 inside 20 to 44.
    p.polygon({{x + 32, y + 8},
               {x + 54, y + 31},
               {x + 40, y + 31},
               {x + 40, y + 58},
               {x + 24, y + 58},
               {x + 24, y + 31},
               {x + 10, y + 31}},
              kWhite);
}

void PassengerIcons::paintCoin(IconPainter& p, int ix, int iy, float turn) {
    const float x = static_cast<float>(ix), y = static_cast<float>(iy);
    // The half-width follows the cosine of a quarter turn: 28 at turn 0, about 19.8 at 0.5. It
    // would reach 0 at turn 1, so the floor of 4 keeps a visible edge. The inner ellipses scale
    // with it, while the heights stay fixed.
    const float rx = std::max(4.0f, 28.0f * std::cos(turn * 1.5707964f));
    p.ellipse({x + 32, y + 32}, {rx, 28}, {0.62f, 0.45f, 0.1f, 1});
    p.ellipse({x + 32, y + 32}, {rx * 0.86f, 24}, kWhite);
    p.ellipse({x + 32, y + 32}, {rx * 0.55f, 15}, {0.86f, 0.78f, 0.55f, 1});
    p.ellipse({x + 32 - rx * 0.25f, y + 24}, {rx * 0.2f, 6}, {1, 1, 1, 1});
}

IconPainter PassengerIcons::paintSheet() {
    // 384 by 192 pixels. The coin's frame count also sets the number of columns, so fewer than
    // five frames would cut off the last type icon.
    IconPainter p(kCell * kCoinFrames, kCell * 3);
    const PassengerType types[] = {PassengerType::Normal, PassengerType::Rusher, PassengerType::Impatient,
                                   PassengerType::VIP, PassengerType::Suspicious};
    for (int i = 0; i < 5; ++i) paintTypeIcon(p, types[i], i * kCell, 0);
    paintArrow(p, 0, kCell);
    paintCoin(p, kCell, kCell, 0.0f);
    p.ring({2.5f * kCell, 1.5f * kCell}, 22, 31, kWhite);
    p.disc({3.5f * kCell, 1.5f * kCell}, 31, kWhite);
    // The sine runs from face on to edge on and back: turns 0, 0.5, 0.87, 1, 0.87, 0.5. The last
    // frame therefore leads smoothly into the first when the spin loops.
    for (int f = 0; f < kCoinFrames; ++f)
        paintCoin(p, f * kCell, 2 * kCell,
                  std::fabs(std::sin(static_cast<float>(f) / kCoinFrames * 3.14159265f)));
    return p;
}

TaxiPictures PassengerIcons::upload(eng::TextureStore& store) {
    const IconPainter sheet = paintSheet();
    const eng::TextureId tex = sheet.upload(store);
    // Regions are fractions of the sheet: a cell is 1/6 wide and 1/3 high, so the coin badge at
    // column 1, row 1 starts at (0.167, 0.333).
    const float cw = static_cast<float>(kCell) / sheet.width();
    const float ch = static_cast<float>(kCell) / sheet.height();
    auto at = [&](int col, int row) { return eng::Picture{tex, {col * cw, row * ch, cw, ch}}; };
    TaxiPictures out;
    out.normal = at(0, 0);
    out.rusher = at(1, 0);
    out.impatient = at(2, 0);
    out.vip = at(3, 0);
    out.suspicious = at(4, 0);
    out.locatorArrow = at(0, 1);
    out.coinBadge = at(1, 1);
    out.timerRing = at(2, 1);
    out.disc = at(3, 1);
    for (int f = 0; f < kCoinFrames; ++f) out.coinFrames.push_back(at(f, 2));
    return out;
}

}  // namespace taxi
