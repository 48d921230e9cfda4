// A scene: the objects of one level, created by a registered build function and owned here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace eng {

class World;

class Scene {
public:
    Scene(World& world, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    World& world() const { return *world_; }

    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // Every live object in creation order (including children and inactive ones).
    const std::vector<SceneObject*>& objects() const { return order_; }
    std::vector<SceneObject*> roots() const;
    bool owns(const SceneObject* o) const;

    // Active objects only, creation order.
    SceneObject* find(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    // Walk every object and test each behaviour: slow, for rare use (see World::instances).
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (SceneObject* o : order_) {
            if (o->pendingDestroy() || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* p = o->getComponent<T>()) return p;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (SceneObject* o : order_) {
            if (o->pendingDestroy() || (!includeInactive && !o->activeInHierarchy())) continue;
            for (T* p : o->getComponents<T>()) out.push_back(p);
        }
        return out;
    }

private:
    friend class World;
    friend class SceneObject;
    void adopt(std::unique_ptr<SceneObject> o);
    std::unique_ptr<SceneObject> release(SceneObject* o);
    // Removes and deletes the given objects (their bookkeeping is done by the world).
    void eraseBatch(const std::unordered_set<SceneObject*>& dead);

    World* world_;
    std::string name_;
    std::unordered_map<SceneObject*, std::unique_ptr<SceneObject>> owned_;
    std::vector<SceneObject*> order_;
};

}  // namespace eng
