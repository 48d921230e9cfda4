// Static batching by look, layer and ground chunk; rebuilds only the chunks that changed.
#include "engine/render/StaticBatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"

namespace eng {

// Each update compares the given renderers with what entries_ remembers of them, moves new and
// changed ones between the lists in members_ and notes the touched keys in dirty_. rebuild then
// merges the list of each such key into one mesh, and splitIntoParts reorders its triangles into
// runs that can be culled. A key joins a look with a chunk cell and names the same group in
// members_, batches_ and dirty_. remove only edits the lists, so the renderer's triangles stay in
// the batch until the next update.
StaticBatcher::Look StaticBatcher::lookOf(MeshRenderer* r) {
    const Material& m = *r->drawnMaterial();
    return {m.texture, m.emission.r,   m.emission.g,      m.emission.b,   m.doubleSided, m.unlit,
            m.fog,     m.decalTexture, r->object().layer, r->minDistance, r->maxDistance};
}

StaticBatcher::Key StaticBatcher::keyOf(MeshRenderer* r) const {
    Key k;
    k.look = lookOf(r);
    // By position, not by the mesh's bounds: a model and its simpler stand-in share the chunk.
    Vec3 c = r->object().position();
    // A size of 1 or less falls back to 1, so the divisions below cannot divide by zero. rebuild
    // applies the same rule, and the two must agree for a key's cell to match its square of
    // ground.
    float size = chunkSize > 1.0f ? chunkSize : 1.0f;
    // floor, because a plain cast rounds towards zero and would put both sides of the origin in
    // cell 0. With size 32, x = -5 gives cell -1 and x = 40 gives cell 1.
    k.cx = static_cast<int>(std::floor(c.x / size));
    k.cz = static_cast<int>(std::floor(c.z / size));
    return k;
}

void StaticBatcher::detach(MeshRenderer* r, const Key& k) {
    auto it = members_.find(k);
    if (it == members_.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), r), v.end());
    // Marked even when the list is now empty, since rebuild is what drops the batch of an emptied
    // key.
    dirty_.insert(k);
}

void StaticBatcher::remove(MeshRenderer* r) {
    auto it = entries_.find(r);
    if (it == entries_.end()) return;
    // Uses the key the renderer was filed under, as its look or position may have changed since.
    // detach holds a reference into the entry, so the entry is erased after it.
    detach(r, it->second.key);
    entries_.erase(it);
}

void StaticBatcher::clear() {
    batches_.clear();
    members_.clear();
    entries_.clear();
    dirty_.clear();
}

void StaticBatcher::update(const std::vector<MeshRenderer*>& statics) {
    rebuilt_ = 0;
    for (auto& [r, e] : entries_) e.seen = false;
    for (MeshRenderer* r : statics) {
        const Material& mat = *r->drawnMaterial();
        uint64_t pose = r->object().poseVersion();
        auto it = entries_.find(r);
        if (it != entries_.end()) {
            Entry& e = it->second;
            e.seen = true;
            // The colour is compared here because it is baked into the vertices and is not part of
            // the key: a recoloured renderer keeps its key but still needs a rebuild.
            bool same = e.pose == pose && e.meshId == r->mesh->id() && e.meshVersion == r->mesh->version() &&
                        e.color == mat.color;
            if (same) {
                // Look changes (emission, texture, draw distances) move the renderer to another batch.
                Key k = e.key;
                k.look = lookOf(r);
                if (k == e.key) continue;
            }
            detach(r, e.key);
            entries_.erase(it);
        }
        Key k = keyOf(r);
        entries_[r] = {k, pose, r->mesh->id(), r->mesh->version(), mat.color, true};
        members_[k].push_back(r);
        dirty_.insert(k);
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.seen) {
            detach(it->first, it->second.key);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Runs after all the moves, so a key touched by many renderers is rebuilt once.
    for (const Key& k : dirty_) rebuild(k);
    dirty_.clear();
}

// Triangles by the square of the chunk their centre lies on, row by row, so that neighbours in view
// make one run; a triangle wider than a square (a long road, a ground plane) goes with the other wide
// ones of its member into a part of their own, after the squares.
void StaticBatcher::splitIntoParts(Mesh& merged, const std::vector<uint32_t>& memberStart, const Key& k,
                                   float size, std::vector<Part>& parts) {
    constexpr int kSquares = kPartsAcross * kPartsAcross;
    const float square = size / static_cast<float>(kPartsAcross);
    const size_t triangles = merged.indices.size() / 3;
    std::vector<uint32_t> bucket(triangles);
    // Follows t through the ascending memberStart. The loop below can step several times to pass
    // members without indices: with starts 0, 36, 36, triangle 12 (index 36) belongs to member 2.
    size_t member = 0;
    for (size_t t = 0; t < triangles; ++t) {
        while (member + 1 < memberStart.size() && memberStart[member + 1] <= t * 3) ++member;
        const Vec3& a = merged.positions[merged.indices[t * 3]];
        const Vec3& b = merged.positions[merged.indices[t * 3 + 1]];
        const Vec3& c = merged.positions[merged.indices[t * 3 + 2]];
        const float wx = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
        const float wz = std::max({a.z, b.z, c.z}) - std::min({a.z, b.z, c.z});
        // With a 32 m chunk a square is 8 m, so a triangle spanning more than 12 m in x or z gets
        // bucket 16 + member, which sorts after the squares 0 to 15.
        if (wx > square * 1.5f || wz > square * 1.5f) {
            bucket[t] = static_cast<uint32_t>(kSquares + member);
            continue;
        }
        auto at = [&](float v, int cell) {
            // Position within the chunk, in squares: size 32, cell 1 and v = 50 give 2.25, so
            // square 2. The clamp puts centres that overhang the chunk into its edge squares, as v
            // = 70 gives 4.75 and ends in 3.
            const float local = (v - static_cast<float>(cell) * size) / square;
            return std::clamp(static_cast<int>(std::floor(local)), 0, kPartsAcross - 1);
        };
        bucket[t] = static_cast<uint32_t>(at((a.z + b.z + c.z) / 3.0f, k.cz) * kPartsAcross +
                                          at((a.x + b.x + c.x) / 3.0f, k.cx));
    }
    std::vector<uint32_t> order(triangles);
    for (size_t t = 0; t < triangles; ++t) order[t] = static_cast<uint32_t>(t);
    // Stable, so triangles of one bucket keep the order they were merged in.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t x, uint32_t y) { return bucket[x] < bucket[y]; });
    std::vector<uint32_t> sorted;
    sorted.reserve(merged.indices.size());
    parts.clear();
    for (size_t i = 0; i < triangles; ++i) {
        const uint32_t t = order[i];
        // For i = 0 parts is empty, so the test stops before it reads order[i - 1].
        if (parts.empty() || bucket[t] != bucket[order[i - 1]])
            parts.push_back({static_cast<uint32_t>(sorted.size()), 0, {}});
        Part& part = parts.back();
        for (int v = 0; v < 3; ++v) {
            const uint32_t index = merged.indices[t * 3 + v];
            sorted.push_back(index);
            part.bounds.add(merged.positions[index]);
        }
        part.indexCount += 3;
    }
    merged.indices = std::move(sorted);
}

void StaticBatcher::rebuild(const Key& k) {
    ++rebuilt_;
    auto mit = members_.find(k);
    if (mit == members_.end() || mit->second.empty()) {
        batches_.erase(k);
        if (mit != members_.end()) members_.erase(mit);
        return;
    }
    auto& slot = batches_[k];
    if (!slot) slot = std::make_unique<Batch>();
    Batch& b = *slot;
    // The members share the fields of the look, so the first one's material can stand for them
    // all. The colour may differ between members and is handed to append for each one instead.
    const Material& first = *mit->second.front()->drawnMaterial();
    b.material = first;
    b.material.color = Color::white();
    b.material.transparent = false;
    b.material.markChanged();
    b.layer = k.look.layer;
    b.minDistance = k.look.minDistance;
    b.maxDistance = k.look.maxDistance;
    const float size = chunkSize > 1.0f ? chunkSize : 1.0f;
    b.cell = {};
    b.cell.add(Vec3{static_cast<float>(k.cx) * size, 0, static_cast<float>(k.cz) * size});
    b.cell.add(Vec3{static_cast<float>(k.cx + 1) * size, 0, static_cast<float>(k.cz + 1) * size});
    b.members = static_cast<int>(mit->second.size());
    Mesh merged;
    merged.name = "static batch";
    size_t verts = 0, idx = 0;
    for (MeshRenderer* r : mit->second) {
        verts += r->mesh->positions.size();
        idx += r->mesh->indices.size();
    }
    merged.positions.reserve(verts);
    merged.normals.reserve(verts);
    merged.colors.reserve(verts);
    merged.uvs.reserve(verts);
    merged.indices.reserve(idx);
    std::vector<uint32_t> memberStart;  // first index of each member
    memberStart.reserve(mit->second.size());
    for (MeshRenderer* r : mit->second) {
        // Taken before append, while the index count is still the offset at which this member
        // begins.
        memberStart.push_back(static_cast<uint32_t>(merged.indices.size()));
        merged.append(*r->mesh, r->object().localToWorld(), r->drawnMaterial()->color);
    }
    // Must come before the moves below, as it reads merged's positions and replaces its indices.
    splitIntoParts(merged, memberStart, k, size, b.parts);
    // Keep the same Mesh object (and id) so the backend reuses its buffers.
    b.mesh.positions = std::move(merged.positions);
    b.mesh.normals = std::move(merged.normals);
    b.mesh.colors = std::move(merged.colors);
    b.mesh.uvs = std::move(merged.uvs);
    b.mesh.indices = std::move(merged.indices);
    b.mesh.name = "static batch";
    b.mesh.markChanged();
    b.bounds = b.mesh.bounds();
}

}  // namespace eng
