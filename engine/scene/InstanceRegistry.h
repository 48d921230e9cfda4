// The live instances of behaviour types that are looked up every frame (cameras, canvases, rig
// cameras): a type asks for its list with Behaviour::listAs<T>() and the world keeps it as
// instances are enabled, disabled and destroyed, so that no per-frame path walks the scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Behaviour;
class Scene;

// A small number per listed type, so that lists are found by index rather than by type name.
size_t nextInstanceListSlot();
template <class T>
size_t instanceListSlot() {
    static const size_t slot = nextInstanceListSlot();
    return slot;
}

class InstanceRegistry {
public:
    void add(Behaviour* b);
    void remove(Behaviour* b);
    // Something that decides the order moved (an object went to another scene).
    void reorder() { ++orderVersion_; }
    // The enabled instances listed under the type, in the order a scan of the scenes finds them:
    // the first scene's objects in creation order, then the second's, components in their order.
    // Instances marked for destruction are left out.
    const std::vector<Behaviour*>& list(size_t slot, const Scene* first, const Scene* second);

private:
    struct List {
        std::vector<Behaviour*> items;
        std::vector<Behaviour*> live;  // the answer: ordered, without the marked ones
        uint64_t sortedAt = 0;         // orderVersion_ when live was made
        const Scene* first = nullptr;
        const Scene* second = nullptr;
    };
    std::vector<List> lists_;  // by slot
    uint64_t orderVersion_ = 1;
};

}  // namespace eng
