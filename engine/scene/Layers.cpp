// The table of layer names.
#include "engine/scene/Layers.h"

#include <array>

namespace eng::Layers {
namespace {
// Keeps the 32 names in one table built on first use, which the functions below search or edit by
// slot number.
std::array<std::string, 32>& names() {
    static std::array<std::string, 32> n = [] {
        std::array<std::string, 32> a;
        a[Default] = "Default";
        a[TransparentFX] = "TransparentFX";
        a[IgnoreRaycast] = "Ignore Raycast";
        a[Water] = "Water";
        a[UI] = "UI";
        return a;
    }();
    return n;
}
}  // namespace

int nameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    auto& n = names();
    for (int i = 0; i < 32; ++i)
        if (n[i] == name) return i;
    return -1;
}

std::string layerToName(int layer) { return layer >= 0 && layer < 32 ? names()[layer] : std::string(); }

LayerMask mask(std::initializer_list<std::string_view> list) {
    LayerMask m = 0;
    // An unknown name gives -1, for which layerBit returns 0; "Water" is slot 4 and adds 16.
    for (auto s : list) m |= layerBit(nameToLayer(s));
    return m;
}

void defineLayer(int index, std::string name) {
    if (index >= 0 && index < 32) names()[index] = std::move(name);
}

}  // namespace eng::Layers
