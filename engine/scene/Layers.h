// Named layers (0..31) and layer masks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

namespace Layers {
constexpr int Default = 0;
constexpr int TransparentFX = 1;
constexpr int IgnoreRaycast = 2;
constexpr int Water = 4;
constexpr int UI = 5;
// Slots 6..31 are free for the content to name (defineLayer).

// Layer index for a name ("Default", "UI", or one the content defined), -1 if unknown.
int nameToLayer(std::string_view name);
std::string layerToName(int layer);
// Mask with the bits of the named layers; unknown names are skipped.
LayerMask mask(std::initializer_list<std::string_view> names);
// Adds or renames a layer slot (for content that needs more names).
void defineLayer(int index, std::string name);
}  // namespace Layers

constexpr LayerMask layerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

}  // namespace eng
