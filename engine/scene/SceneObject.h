// A scene object: a named node of the scene with a transform, tag, layer, active flag, children and
// behaviours. Owned by its scene; everything else refers to it through Ref<SceneObject>.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {

class Scene;
class World;

class SceneObject final : public Tracked {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31, see Layers

    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Scene& scene() const { return *scene_; }
    World& world() const;
    bool compareTag(std::string_view t) const { return tag == t; }
    // Marked for destruction at the end of this frame (or later, after a delay).
    bool pendingDestroy() const { return pendingDestroy_; }
    // A template is kept inactive out of play; its clones start active.
    void markAsTemplate() {
        isTemplate_ = true;
        setActive(false);
    }
    bool isTemplate() const { return isTemplate_; }
    // Rises with every object a scene takes in (created or moved there): the order of Scene::objects.
    uint64_t sceneOrder() const { return sceneOrder_; }

    // --- activity ---
    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor too; kept up to date by setActive and setParent, so it costs
    // nothing to ask (the physics and the frame loop ask for every part every step).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    // --- hierarchy ---
    SceneObject* parent() const { return parent_; }
    SceneObject& root();
    const std::vector<SceneObject*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    SceneObject* child(int i) const { return i >= 0 && i < childCount() ? children_[i] : nullptr; }
    // Direct child by name, or a path of names separated by '/' ("mobileControls/XP-Slider").
    SceneObject* find(std::string_view path) const;
    // Depth-first search of all descendants by name.
    SceneObject* findDeep(std::string_view name) const;
    // keepWorld: keep the world pose (true) or the local pose (false). Null parent makes it a root.
    void setParent(SceneObject* parent, bool keepWorld = true);
    bool isChildOf(const SceneObject* ancestor) const;
    int siblingIndex() const;
    void setSiblingIndex(int i);

    // --- transform ---
    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(Quat::euler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vec3& e) { setRotation(Quat::euler(e)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    void setForward(const Vec3& f) { setRotation(Quat::lookRotation(f)); }
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3::up());
    void translate(const Vec3& d, bool inWorld = false);
    void rotate(const Vec3& eulerDeg, bool inWorld = false);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);

    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(const Vec3& world) const { return rotation().inverse() * world; }
    // Includes scale (a vector, not a direction).
    Vec3 transformVector(const Vec3& local) const;
    Vec3 inverseTransformVector(const Vec3& world) const;
    Mat4 localToWorld() const;
    Mat4 worldToLocal() const { return localToWorld().inverse(); }
    // Bumped on every change of this object's or an ancestor's pose (read by physics and renderer).
    uint64_t poseVersion() const;

    // --- behaviours ---
    template <class T, class... A>
    T* addComponent(A&&... args) {
        auto up = std::make_unique<T>(std::forward<A>(args)...);
        T* p = up.get();
        attach(std::move(up), &cloneOf<T>);
        return p;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c.b->destroyed())
                if (auto* p = dynamic_cast<T*>(c.b.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c.b->destroyed())
                if (auto* p = dynamic_cast<T*>(c.b.get())) out.push_back(p);
        return out;
    }
    // Self first, then descendants depth-first; inactive objects only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* p = getComponent<T>()) return p;
        for (SceneObject* c : children_)
            if (T* p = c->getComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Self first, then ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* p = o->getComponent<T>()) return p;
        return nullptr;
    }
    template <class T>
    bool tryGetComponent(T*& out) const {
        out = getComponent<T>();
        return out != nullptr;
    }
    // Destroys the behaviour at the end of the frame.
    void removeComponent(Behaviour* b);
    int componentCount() const { return static_cast<int>(components_.size()); }
    Behaviour* componentAt(int i) const { return components_[i].b.get(); }

private:
    friend class Scene;
    friend class World;
    using CloneFn = std::unique_ptr<Behaviour> (*)(const Behaviour&);
    struct Slot {
        std::unique_ptr<Behaviour> b;
        CloneFn clone;
    };
    template <class T>
    static std::unique_ptr<Behaviour> cloneOf(const Behaviour& b) {
        if constexpr (std::is_copy_constructible_v<T>)
            return std::make_unique<T>(static_cast<const T&>(b));
        else
            return nullptr;
    }
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (!c.b->destroyed())
                if (auto* p = dynamic_cast<T*>(c.b.get())) out.push_back(p);
        for (SceneObject* c : children_) c->collectInChildren<T>(out, includeInactive);
    }

    explicit SceneObject(Scene* scene, std::string n);
    void attach(std::unique_ptr<Behaviour> b, CloneFn clone);
    void markPoseChanged();
    void propagateActive(bool wasActive);
    void refreshActiveInHierarchy();

    Scene* scene_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<Slot> components_;
    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};
    uint64_t poseVersion_ = 1;
    uint64_t sceneOrder_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    bool isTemplate_ = false;
};

}  // namespace eng
