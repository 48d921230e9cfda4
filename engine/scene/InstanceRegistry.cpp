// Live instance lists, ordered lazily: they change far less often than they are read.
#include "engine/scene/InstanceRegistry.h"

#include <algorithm>
#include <atomic>
#include <tuple>

#include "engine/scene/Behaviour.h"
#include "engine/scene/SceneObject.h"

namespace eng {

// Keeps one list of behaviours per slot and sorts it on reading. add and remove edit items and
// raise orderVersion_; list makes live anew when that number or the pair of scenes differs from
// the last time. The number is shared, so a change to one list makes the others sort again at
// their next read.
size_t nextInstanceListSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void InstanceRegistry::add(Behaviour* b) {
    const size_t slot = b->listSlot();
    if (slot >= lists_.size()) lists_.resize(slot + 1);
    List& l = lists_[slot];
    if (std::find(l.items.begin(), l.items.end(), b) == l.items.end()) l.items.push_back(b);
    ++orderVersion_;
}

void InstanceRegistry::remove(Behaviour* b) {
    const size_t slot = b->listSlot();
    if (slot >= lists_.size()) return;
    auto& v = lists_[slot].items;
    v.erase(std::remove(v.begin(), v.end(), b), v.end());
    ++orderVersion_;
}

// The result refers into lists_: a later call for the same slot may refill it, and an add that
// grows lists_ may leave it dangling.
const std::vector<Behaviour*>& InstanceRegistry::list(size_t slot, const Scene* first, const Scene* second) {
    static const std::vector<Behaviour*> kNone;
    if (slot >= lists_.size()) return kNone;
    List& l = lists_[slot];
    if (l.sortedAt == orderVersion_ && l.first == first && l.second == second) {
        // Marking for destruction changes no list (they leave it when retired), so the marked are
        // looked for on every read.
        bool anyMarked = false;
        for (Behaviour* b : l.live) anyMarked = anyMarked || b->destroyed() || b->object().pendingDestroy();
        if (!anyMarked) return l.live;
    }
    auto key = [&](Behaviour* b) {
        const SceneObject& o = b->object();
        int scene = &o.scene() == first ? 0 : (&o.scene() == second ? 1 : 2);
        int slot = 0;
        while (slot < o.componentCount() && o.componentAt(slot) != b) ++slot;
        // Compared left to right: scene rank (0 first, 1 second, 2 for others), then the object's
        // order, then the component's place on it.
        return std::make_tuple(scene, o.sceneOrder(), slot);
    };
    l.live.clear();
    for (Behaviour* b : l.items)
        if (!b->destroyed() && !b->object().pendingDestroy()) l.live.push_back(b);
    std::sort(l.live.begin(), l.live.end(), [&](Behaviour* a, Behaviour* b) { return key(a) < key(b); });
    l.sortedAt = orderVersion_;
    l.first = first;
    l.second = second;
    return l.live;
}

}  // namespace eng
