// Scene object hierarchy, activity and transforms.
#include "engine/scene/SceneObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace eng {

// Maintains the parent and child tree along with two things derived from it, effective activity
// and world pose. Only local position, rotation and scale are stored; world values are computed on
// demand by walking the parent links, and setters given world values convert them through the
// parent. Effective activity is cached instead, so changes refresh the whole subtree first and
// only then notify behaviours through the world. Pose changes count up a version on the object
// itself, which descendants pick up by summing their chain.
SceneObject::SceneObject(Scene* scene, std::string n) : name(std::move(n)), scene_(scene) {}

SceneObject::~SceneObject() = default;

World& SceneObject::world() const { return scene_->world(); }

void SceneObject::refreshActiveInHierarchy() {
    activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    for (SceneObject* c : children_) c->refreshActiveInHierarchy();
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    bool was = activeInHierarchy();
    activeSelf_ = on;
    // The whole subtree first: callbacks below may look at any part of it.
    refreshActiveInHierarchy();
    // Under an inactive parent the effective state stays off, so only the flag changes and no
    // behaviour is notified.
    if (was != activeInHierarchy()) propagateActive(was);
}

void SceneObject::propagateActive(bool wasActive) {
    // Only called when this object's activeInHierarchy flipped; children with their own flag off
    // stay inactive either way.
    bool now = !wasActive;
    World& w = world();
    // Indexed with size() read each turn, so that a callback adding a component cannot invalidate
    // the loop.
    for (size_t i = 0; i < components_.size(); ++i) {
        Behaviour* b = components_[i].b.get();
        if (b->destroyed_) continue;
        if (now)
            w.enableBehaviour(b);
        else {
            w.disableBehaviour(b);
            w.stopRoutinesOf(b);
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        SceneObject* c = children_[i];
        if (c->activeSelf_) c->propagateActive(wasActive);
    }
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

// The path "Arm/Hand" looks for Arm among the children, then for Hand among Arm's. Inactive
// objects match too. Of siblings with the same name only the first is tried, even if the rest of
// the path fails under it.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    size_t start = 0;
    while (cur && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const SceneObject* next = nullptr;
        for (SceneObject* c : cur->children_)
            if (!c->pendingDestroy_ && c->name == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

SceneObject* SceneObject::findDeep(std::string_view n) const {
    for (SceneObject* c : children_) {
        if (!c->pendingDestroy_ && c->name == n) return c;
        if (SceneObject* d = c->findDeep(n)) return d;
    }
    return nullptr;
}

// True for the object itself as well, so setParent() also refuses an object as its own parent; a
// loop would keep the walks up the parent links from ending.
bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

void SceneObject::setParent(SceneObject* p, bool keepWorld) {
    if (p == parent_) return;
    if (p && p->isChildOf(this)) {
        log::error("SceneObject '" + name + "': cannot become a child of its own descendant");
        return;
    }
    if (p && &p->scene() != scene_) {
        // Reparenting across scenes moves the object into the parent's scene.
        std::unique_ptr<SceneObject> self = scene_->release(this);
        p->scene_->adopt(std::move(self));
    }
    bool wasActive = activeInHierarchy();
    // Taken while the old parent is still linked, as these walk parent_.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (keepWorld) {
        if (p) {
            Quat pr = p->rotation();
            localRot_ = (pr.inverse() * wr).normalized();
            localPos_ = p->inverseTransformPoint(wp);
            Vec3 ps = p->lossyScale();
            // World scale 6 under a parent scale of 2 gives 3; an axis where the parent is almost
            // flat keeps the world value.
            auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
            localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
        } else {
            localPos_ = wp;
            localRot_ = wr;
            localScale_ = ws;
        }
    }
    markPoseChanged();
    refreshActiveInHierarchy();
    if (wasActive != activeInHierarchy()) propagateActive(wasActive);
}

int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void SceneObject::setSiblingIndex(int i) {
    if (!parent_) return;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped against the list without this object: of 4 children 3 remain, so 10 becomes 3, the
    // last place.
    i = std::clamp(i, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + i, this);
}

void SceneObject::markPoseChanged() { ++poseVersion_; }

// With versions 2 here and 5 on the parent the result is 7, and 8 once the parent moves, so an
// ancestor's move shows without visiting its descendants.
uint64_t SceneObject::poseVersion() const {
    uint64_t v = 0;
    for (const SceneObject* o = this; o; o = o->parent_) v += o->poseVersion_;
    return v;
}

void SceneObject::setLocalPosition(const Vec3& p) {
    localPos_ = p;
    markPoseChanged();
}
void SceneObject::setLocalRotation(const Quat& q) {
    localRot_ = q.normalized();
    markPoseChanged();
}
void SceneObject::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markPoseChanged();
}

Vec3 SceneObject::position() const {
    Vec3 p = localPos_;
    // Each ancestor scales, then rotates, then shifts: local x 1 under an unrotated parent at x 10
    // with scale 2 ends at 12.
    for (const SceneObject* o = parent_; o; o = o->parent_)
        p = o->localRot_ * Vec3::scale(o->localScale_, p) + o->localPos_;
    return p;
}

Quat SceneObject::rotation() const {
    Quat q = localRot_;
    for (const SceneObject* o = parent_; o; o = o->parent_) q = o->localRot_ * q;
    return q;
}

// Multiplies axis by axis and ignores rotation, so it is only approximate where a rotated child
// sits under a non-uniform scale.
Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale_;
    for (const SceneObject* o = parent_; o; o = o->parent_) s = Vec3::scale(s, o->localScale_);
    return s;
}

void SceneObject::setPosition(const Vec3& p) {
    localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markPoseChanged();
}

void SceneObject::setRotation(const Quat& q) {
    localRot_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
    markPoseChanged();
}

void SceneObject::setPositionAndRotation(const Vec3& p, const Quat& q) {
    setPosition(p);
    setRotation(q);
}

void SceneObject::lookAt(const Vec3& target, const Vec3& worldUp) {
    Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, and the rotation stays.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

// A local move is turned by the rotation but not scaled, so d keeps its length in world units.
void SceneObject::translate(const Vec3& d, bool inWorld) {
    setPosition(position() + (inWorld ? d : rotation() * d));
}

void SceneObject::rotate(const Vec3& e, bool inWorld) {
    Quat r = Quat::euler(e);
    if (inWorld)
        setRotation(r * rotation());
    else
        setLocalRotation(localRot_ * r);
}

void SceneObject::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat r = Quat::angleAxis(degrees, axis);
    setPosition(point + r * (position() - point));
    setRotation(r * rotation());
}

Vec3 SceneObject::transformPoint(const Vec3& local) const {
    Vec3 p = local;
    for (const SceneObject* o = this; o; o = o->parent_)
        p = o->localRot_ * Vec3::scale(o->localScale_, p) + o->localPos_;
    return p;
}

Vec3 SceneObject::inverseTransformPoint(const Vec3& world) const {
    // Undo from the root down to this object.
    std::vector<const SceneObject*> chain;
    for (const SceneObject* o = this; o; o = o->parent_) chain.push_back(o);
    Vec3 p = world;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const SceneObject* o = *it;
        p = o->localRot_.inverse() * (p - o->localPos_);
        // A flat axis has lost the coordinate, so 0 is returned for it instead of a division by
        // nearly zero.
        auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
        p = {safeDiv(p.x, o->localScale_.x), safeDiv(p.y, o->localScale_.y), safeDiv(p.z, o->localScale_.z)};
    }
    return p;
}

Vec3 SceneObject::transformVector(const Vec3& local) const {
    // The difference cancels all translation and keeps rotation and scale.
    return transformPoint(local) - transformPoint({});
}

Vec3 SceneObject::inverseTransformVector(const Vec3& world) const {
    return inverseTransformPoint(world + position()) - inverseTransformPoint(position());
}

Mat4 SceneObject::localToWorld() const {
    Mat4 m = Mat4::trs(localPos_, localRot_, localScale_);
    for (const SceneObject* o = parent_; o; o = o->parent_)
        m = Mat4::trs(o->localPos_, o->localRot_, o->localScale_) * m;
    return m;
}

void SceneObject::attach(std::unique_ptr<Behaviour> b, CloneFn clone) {
    Behaviour* raw = b.get();
    raw->object_ = this;
    components_.push_back({std::move(b), clone});
    // Registered last, when object_ is set and the component list owns the behaviour.
    world().registerBehaviour(raw);
}

// Only asks the world to destroy it; the component list is not touched here. A null or another
// object's behaviour is ignored.
void SceneObject::removeComponent(Behaviour* b) {
    if (b && &b->object() == this) world().destroy(b);
}

}  // namespace eng
