// How a surface looks: base colour (alpha for transparency), an optional texture, an emission
// colour that glows regardless of light, and a few switches. Shared between renderers through
// std::shared_ptr; MeshRenderer::material() gives a renderer its own copy to change alone.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/DrawList2D.h"

namespace eng {

class Material {
public:
    std::string name;
    Color color = Color::white();
    TextureId texture = kWhiteTexture;
    // Added to the lit colour. Values above 1 are allowed (bright lamps); the picture keeps the hue.
    Color emission = Color::black();
    bool transparent = false;  // blended by color.a, drawn after the opaque geometry, back to front
    bool doubleSided = false;  // both faces drawn and lit (thin walls, road pieces of either winding)
    bool unlit = false;        // colour as is, no light or shade (markers, sky props)
    bool fog = true;           // fades into the fog colour with distance
    // The texture is painted over the vertex colours, premultiplied: colour = vertex colour × texture
    // alpha + texture colour (a window pattern over a wall of any colour; averages right when far).
    bool decalTexture = false;
    int renderQueue = 0;  // order among transparent materials; higher draws later

    Material() = default;
    explicit Material(const Color& c, std::string n = {}) : name(std::move(n)), color(c) {}

    // Bumped by every setter so cached copies (static batches) are rebuilt.
    uint32_t version() const { return version_; }
    void setColor(const Color& c) {
        color = c;
        ++version_;
    }
    void setEmission(const Color& c) {
        emission = c;
        ++version_;
    }
    void setTexture(TextureId t) {
        texture = t;
        ++version_;
    }
    // Call after assigning fields directly.
    void markChanged() { ++version_; }

private:
    uint32_t version_ = 1;
};

using MaterialPtr = std::shared_ptr<Material>;
inline MaterialPtr makeMaterial(const Color& c, std::string name = {}) {
    return std::make_shared<Material>(c, std::move(name));
}

}  // namespace eng
