// The minimap in a corner of the city's interface: the streets drawn once into a picture, shown as a
// disc round the player that turns with the view (up on the map is where the camera looks), and
// markers that follow scene objects. Other subsystems add their own markers:
//   if (Minimap* m = Minimap::Instance.get()) m->addMarker(passenger, {0.2f, 0.9f, 0.3f, 1},
//   Minimap::Kind::Passenger);
//   ... m->removeMarker(passenger);
// A marker whose object is destroyed disappears by itself. One per scene, reached through Instance.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"

namespace eng {
class Image;
class SceneObject;
}  // namespace eng

namespace taxi {

// What the map shows, in world metres on the ground plane (x east, y = world z north).
struct MinimapPicture {
    eng::Rect bounds;                  // the area the picture covers
    std::vector<eng::Rect> blocks;     // pavement and courtyards
    std::vector<eng::Rect> buildings;  // drawn over the blocks
    std::vector<eng::Rect> roads;      // carriageways and junctions
};

// The street picture as a disc round a centre, turned by a heading (a Graphic: one fan of
// triangles with turned texture coordinates).
class MinimapDisc : public eng::Graphic {
public:
    eng::TextureId texture = eng::kWhiteTexture;
    eng::Rect bounds{0, 0, 1, 1};  // world area of the picture
    eng::Vec2 centreWorld{};       // world (x, z) at the disc's centre
    float worldRadius = 100.0f;    // metres from the centre to the rim
    float headingDeg = 0.0f;       // world heading that points up on the map
    int segments = 40;
    // Part of the radius left empty (0: a full disc); a rim round the picture is a thin ring, so
    // the pixels under the picture are not filled twice.
    float hole = 0.0f;

    void populate(eng::UiDrawContext& ctx) override;
};

class Minimap : public eng::Behaviour {
public:
    enum class Kind { Player, Car, Passenger, Destination, Police, Other };

    static inline eng::Ref<Minimap> Instance;

    eng::Ref<eng::SceneObject> centre;    // the map is centred on it (the player)
    eng::Ref<eng::SceneObject> viewFrom;  // its heading points up on the map (the main camera)
    float worldRadius = 110.0f;           // metres from the centre to the rim
    float markerSize = 22.0f;             // interface units

    // Adds a marker following target, or gives its marker the new colour and kind.
    void addMarker(eng::SceneObject* target, const eng::Color& color, Kind kind);
    void removeMarker(eng::SceneObject* target);
    bool hasMarker(const eng::SceneObject* target) const;
    int markerCount() const;

    // Draws the picture into a texture once (needs the interface's texture store; without one the
    // disc stays a plain colour and only the markers show).
    void SetPicture(const MinimapPicture& picture, int pixels = 512);
    // Where a world point lands on the map, in interface units from the disc's centre.
    eng::Vec2 MapPoint(const eng::Vec3& world) const;

    void onCreate() override;
    void onAfterFrame() override;
    void onDestroy() override;

    // Set up by the install: the disc and the parent of the marker dots.
    eng::Ref<MinimapDisc> disc;
    eng::Ref<eng::SceneObject> markerLayer;

private:
    struct Marker {
        eng::Ref<eng::SceneObject> target;
        eng::Ref<eng::SceneObject> dot;
        eng::Color color;
        Kind kind;
    };
    eng::SceneObject* makeDot(const eng::Color& color, Kind kind);
    float discRadiusUnits() const;
    float headingDeg() const;

    std::vector<Marker> markers_;
    eng::Rect bounds_{0, 0, 1, 1};
    eng::TextureId texture_ = eng::kWhiteTexture;
    bool ownsTexture_ = false;
};

}  // namespace taxi
