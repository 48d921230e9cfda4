// The pictures of the taxi interface, drawn in code: one icon per passenger type (white shapes,
// tinted by the ride panel), the locator's arrow and the spinning coin frames, on one texture.
#pragma once

#include <vector>

#include "engine/ui/Image.h"
#include "game/taxi/PassengerType.h"

namespace eng {
class TextureStore;
}

namespace taxi {

class IconPainter;

struct TaxiPictures {
    eng::Picture normal, rusher, impatient, vip, suspicious;
    eng::Picture locatorArrow;
    eng::Picture coinBadge;
    eng::Picture timerRing;  // a thick ring for the radially filled trip timer
    eng::Picture disc;       // a soft round backing
    std::vector<eng::Picture> coinFrames;
};

class PassengerIcons {
public:
    static constexpr int kCell = 64;       // pixels of one picture
    static constexpr int kCoinFrames = 6;  // frames of the coin's spin

    // Paints one passenger icon into a kCell square whose top-left corner is at (x, y).
    static void paintTypeIcon(IconPainter& p, PassengerType type, int x, int y);
    static void paintArrow(IconPainter& p, int x, int y);
    // One frame of the spinning coin: the face seen at `turn` (0 face on, 1 edge on).
    static void paintCoin(IconPainter& p, int x, int y, float turn);

    // The whole sheet: the five type icons, the arrow and the coin frames, in one row each.
    static IconPainter paintSheet();
    // Puts the sheet on the renderer and hands out the regions.
    static TaxiPictures upload(eng::TextureStore& store);
};

}  // namespace taxi
