// Scene ownership of objects and lookups in creation order.
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace eng {

namespace {
// Keeps a scene's objects in two containers that must change together: owned_ holds the owning
// pointers for lookup by address, and order_ lists the same objects for the scans by name and tag.
// Creating and adopting append to both, releasing and batch erasing remove from both. Order
// numbers come from one counter shared by every scene, and an adopted object gets a new one, so
// each list stays ascending.
uint64_t nextSceneOrder() {
    static uint64_t n = 0;
    return ++n;
}
}  // namespace

Scene::Scene(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Scene::~Scene() = default;

SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
    // A child must belong to its parent's scene, so the call is passed on there.
    if (parent && &parent->scene() != this) return parent->scene().createObject(std::move(name), parent);
    auto o = std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name)));
    SceneObject* raw = o.get();
    raw->sceneOrder_ = nextSceneOrder();
    owned_.emplace(raw, std::move(o));
    order_.push_back(raw);
    if (parent) {
        raw->parent_ = parent;
        // An object made under an inactive parent starts out inactive.
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(raw);
    }
    return raw;
}

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> r;
    for (SceneObject* o : order_)
        if (!o->parent() && !o->pendingDestroy()) r.push_back(o);
    return r;
}

// The address serves only as a key and is not read, so the object need not exist any more.
bool Scene::owns(const SceneObject* o) const { return owned_.count(const_cast<SceneObject*>(o)) > 0; }

SceneObject* Scene::find(std::string_view name) const {
    for (SceneObject* o : order_)
        if (o->name == name && !o->pendingDestroy() && o->activeInHierarchy()) return o;
    return nullptr;
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    for (SceneObject* o : order_)
        if (o->tag == tag && !o->pendingDestroy() && o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> r;
    for (SceneObject* o : order_)
        if (o->tag == tag && !o->pendingDestroy() && o->activeInHierarchy()) r.push_back(o);
    return r;
}

void Scene::adopt(std::unique_ptr<SceneObject> o) {
    // Keeps the subtree together: children move with their root.
    std::vector<SceneObject*> stack{o.get()};
    o->scene_ = this;
    o->sceneOrder_ = nextSceneOrder();
    order_.push_back(o.get());
    owned_.emplace(o.get(), std::move(o));
    while (!stack.empty()) {
        // R with children A and B, holding A1 and B1, is appended as R, A, B, B1, A1, because the
        // stack takes the last child first.
        SceneObject* cur = stack.back();
        stack.pop_back();
        for (SceneObject* c : cur->children_) {
            auto mine = c->scene_->release(c);
            if (mine) {
                mine->scene_ = this;
                mine->sceneOrder_ = nextSceneOrder();
                order_.push_back(mine.get());
                owned_.emplace(mine.get(), std::move(mine));
            }
            stack.push_back(c);
        }
    }
}

std::unique_ptr<SceneObject> Scene::release(SceneObject* o) {
    auto it = owned_.find(o);
    if (it == owned_.end()) return nullptr;
    // Moved out before the erase, which would otherwise delete the object.
    std::unique_ptr<SceneObject> r = std::move(it->second);
    owned_.erase(it);
    order_.erase(std::remove(order_.begin(), order_.end(), o), order_.end());
    return r;
}

void Scene::eraseBatch(const std::unordered_set<SceneObject*>& dead) {
    if (dead.empty()) return;
    order_.erase(
        std::remove_if(order_.begin(), order_.end(), [&](SceneObject* o) { return dead.count(o) > 0; }),
        order_.end());
    for (SceneObject* o : dead) owned_.erase(o);
}

}  // namespace eng
