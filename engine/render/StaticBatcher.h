// Merges static mesh renderers into a few large meshes: one per look (material without its colour,
// which goes into the vertex colours), layer, draw distance range and square chunk of the ground
// (chunkSize metres, by the renderer's object position), so a city of thousands of boxes is a few
// hundred draws that can still be culled, and switched to simpler models, by chunk.
// Only changed chunks are rebuilt: a renderer that appears, goes, moves or changes look.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace eng {

class MeshRenderer;

class StaticBatcher {
public:
    float chunkSize = 32.0f;

    // A run of a batch's indices: its triangles on one square of ground a quarter of the chunk wide,
    // or the triangles of one member much wider than such a square. The view and the point lights
    // are tested per part, so a chunk partly in view draws only the parts in it, and a light lights
    // only the parts it reaches (every lit pixel pays for its lights on software GL).
    struct Part {
        uint32_t firstIndex = 0, indexCount = 0;
        Bounds bounds;
    };
    static constexpr int kPartsAcross = 4;

    struct Batch {
        Material material;  // colour white: the renderers' colours are in the vertices
        Mesh mesh;
        std::vector<Part> parts;  // in index order, covering all of them
        Bounds bounds;
        Bounds cell;  // the chunk's square of ground (y = 0): what draw distances are measured to
        float minDistance = 0, maxDistance = 0;
        int layer = 0;
        int members = 0;
    };

    // The static renderers to draw this frame (active, enabled, visible, with mesh and opaque
    // material). Renderers missing from the list leave their batch.
    void update(const std::vector<MeshRenderer*>& statics);
    // The renderer is going away now (disabled or destroyed).
    void remove(MeshRenderer* r);
    void clear();

    template <class F>
    void forEachBatch(F&& f) const {
        for (const auto& [k, b] : batches_) f(*b);
    }
    int batchCount() const { return static_cast<int>(batches_.size()); }
    int rebuiltLastUpdate() const { return rebuilt_; }

private:
    struct Look {
        TextureId texture;
        float er, eg, eb;
        bool doubleSided, unlit, fog, decal;
        int layer;
        float minDistance, maxDistance;
        auto tie() const {
            return std::tie(texture, er, eg, eb, doubleSided, unlit, fog, decal, layer, minDistance,
                            maxDistance);
        }
        bool operator<(const Look& o) const { return tie() < o.tie(); }
        bool operator==(const Look& o) const { return tie() == o.tie(); }
    };
    struct Key {
        Look look;
        int cx, cz;
        bool operator<(const Key& o) const { return std::tie(look, cx, cz) < std::tie(o.look, o.cx, o.cz); }
        bool operator==(const Key& o) const { return look == o.look && cx == o.cx && cz == o.cz; }
    };
    struct Entry {
        Key key;
        uint64_t pose;
        uint64_t meshId;
        uint32_t meshVersion;
        Color color;
        bool seen;
    };
    static Look lookOf(MeshRenderer* r);
    Key keyOf(MeshRenderer* r) const;
    void detach(MeshRenderer* r, const Key& k);
    void rebuild(const Key& k);
    static void splitIntoParts(Mesh& merged, const std::vector<uint32_t>& memberStart, const Key& k,
                               float size, std::vector<Part>& parts);

    std::map<Key, std::unique_ptr<Batch>> batches_;
    std::map<Key, std::vector<MeshRenderer*>> members_;
    std::unordered_map<MeshRenderer*, Entry> entries_;
    std::set<Key> dirty_;
    int rebuilt_ = 0;
};

}  // namespace eng
