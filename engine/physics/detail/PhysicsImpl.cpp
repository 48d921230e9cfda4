// The physics world's inside: registration of bodies, colliders and wheels, keeping Bullet and the
// query hierarchies in step with the scene, stepping, and collecting notifications.
#include "engine/physics/detail/PhysicsImpl.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Wheel.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng::detail {

namespace {

// One NaN or infinite component is enough to refuse a rotation. Callers pair this with a position
// check and then leave the collider out, reset the pose or put the last good one back, so that no
// such pose enters a hierarchy or Bullet.
bool finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// What the pair filter needs to know about one Bullet object, whether it is a whole body or a
// single collider. The defaults describe an object with neither user index: no body, layer 0, not
// moving, and so never part of a pair on its own account.
struct ObjInfo {
    const BodyRec* body = nullptr;
    int layer = 0;
    bool trigger = false;
    bool moving = false;
    bool dynamic = false;
    LayerMask exclude = 0;  // layers it never touches
};

// The user index says which record the user pointer holds, so it must be read before the cast. A
// kinematic body counts as moving but not as dynamic: it can set off triggers, yet gives no solid
// contact with a static collider.
ObjInfo infoOf(const btCollisionObject* o) {
    ObjInfo i;
    if (o->getUserIndex() == kObjBody) {
        auto* b = static_cast<const BodyRec*>(o->getUserPointer());
        i.body = b;
        i.layer = b->layer;
        i.moving = true;
        i.dynamic = !b->kinematicInWorld;
        // Bullet pairs a body as one object, so the exclusions of its colliders are joined: when
        // one part excludes a layer, the whole body forms no pair with that layer.
        for (const ColliderRec* c : b->colliders) i.exclude |= c->comp->excludeLayers();
    } else if (o->getUserIndex() == kObjCollider) {
        auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
        i.body = c->body;
        i.layer = c->layer;
        i.trigger = c->comp->isTrigger();
        i.moving = c->moving;
        i.exclude = c->comp->excludeLayers();
    }
    return i;
}

// Up to this many moved shapes refit their own way up the moving hierarchy, not the whole tree.
constexpr size_t kFewMoved = 4;

// Bullet refreshes the bounding box of every object each step, the city's thousands of static
// ones too; ours get theirs when they are added or moved (settleStaticBox), so the steps skip them.
class StepWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Static colliders are skipped even when Bullet asks for every box to be refreshed. Code that
    // moves a static collider must therefore refresh its box itself, or the broadphase goes on
    // using the old place.
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            // Bodies are left alone: a kinematic one is flagged static by Bullet too.
            const int flags = o->getCollisionFlags();
            if (o->getUserIndex() == kObjCollider && (flags & btCollisionObject::CF_STATIC_OBJECT) &&
                !(flags & btCollisionObject::CF_KINEMATIC_OBJECT))
                continue;
            if (m_forceUpdateAllAabbs || o->isActive()) updateSingleAabb(o);
        }
    }
};

}  // namespace

// Pairs Bullet should look at: layers that collide, never a body with its own triggers, at least
// one dynamic body for solid contact and at least one moving side for triggers.
class FilterCallback : public btOverlapFilterCallback {
public:
    explicit FilterCallback(PhysicsImpl& p) : impl_(p) {}
    // Asked by Bullet's pair cache for two objects whose broadphase boxes overlap. The answer is
    // remembered as a pair being there or not, so a layer change needs readdObject() before it has
    // an effect on pairs already formed.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        if (!o0 || !o1) return false;
        ObjInfo a = infoOf(o0), b = infoOf(o1);
        // The null check matters: a character capsule and a static trigger both have no body, and
        // comparing the two null pointers alone would drop their pair.
        if (a.body && a.body == b.body) return false;
        if (!impl_.layersCollide(a.layer, b.layer)) return false;
        // Either side may refuse. If the first excludes layer 5 and the second is on layer 5,
        // there is no pair, whatever the second excludes.
        if ((a.exclude & layerBit(b.layer)) || (b.exclude & layerBit(a.layer))) return false;
        if (a.trigger || b.trigger) return a.moving || b.moving;
        return a.dynamic || b.dynamic;
    }

private:
    PhysicsImpl& impl_;
};

PhysicsImpl::PhysicsImpl(World& w) : world(w) {
    // Every layer starts out colliding with every other one: all 32 bits of each row are set.
    for (auto& m : layerMatrix) m = 0xFFFFFFFFu;
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dyn = std::make_unique<StepWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    dyn->setGravity(btVector3(0, -9.81f, 0));
    filter = std::make_unique<FilterCallback>(*this);
    // Once a callback is set, Bullet's pair cache asks it instead of comparing collision groups
    // and masks. The cache keeps a raw pointer, so the filter has to stay alive as long as the
    // pairs are in use.
    dyn->getPairCache()->setOverlapFilterCallback(filter.get());
}

// Takes everything apart in the order the raw pointers demand: objects leave their Bullet world
// before the records that own them are freed, and the dynamics world goes before the dispatcher,
// broadphase and solver it was built on.
PhysicsImpl::~PhysicsImpl() {
    clearProvisional();
    // Components that outlive us (the world tears objects down first, so normally none) forget us.
    for (auto& w : wheels) w->comp->rec_ = nullptr;
    for (auto& c : colliders) {
        if (c->object) dyn->removeCollisionObject(c->object.get());
        c->comp->rec_ = nullptr;
    }
    for (auto& b : bodies) {
        if (b->inWorld) dyn->removeRigidBody(b->rb.get());
        b->comp->rec_ = nullptr;
    }
    colliders.clear();
    bodies.clear();
    dyn.reset();
}

// ------------------------------------------------------------------ registration

ColliderRec* PhysicsImpl::addCollider(Collider* c) {
    auto r = std::make_unique<ColliderRec>();
    r->comp = c;
    r->impl = this;
    r->id = nextId++;
    // Settled once here; buildShape() and preVelocityAt() rely on this flag for their static casts
    // to CharacterCapsule.
    r->capsuleController = dynamic_cast<CharacterCapsule*>(c) != nullptr;
    ColliderRec* p = r.get();
    colliders.push_back(std::move(r));
    // Nothing is built yet. The collider enters Bullet at the next syncBullet(); until then
    // refreshProvisional() can show it to queries.
    requestResolve(*p);
    return p;
}

void PhysicsImpl::removeCollider(ColliderRec* r) {
    // The body's compound still points at this child shape until rebuildBody() makes a new one, so
    // the shape is parked instead of freed. The mesh arrays go with it because a triangle mesh
    // shape reads its vertices and indices through pointers; moving a vector keeps its buffer, so
    // those pointers stay good. syncBullet() empties the list.
    if (r->place == Place::Compound && r->body && r->shape) {
        RetiredShapes& old = retired.emplace_back();
        old.shape = std::move(r->shape);
        old.hull = std::move(r->hull);
        old.meshArray = std::move(r->meshArray);
        old.meshIdx = std::move(r->meshIdx);
        old.meshVerts = std::move(r->meshVerts);
    }
    detach(*r);
    // The moving hierarchy holds a copy of the shape whose owner points at this record. Marking it
    // dirty makes the next step or query rebuild it before that pointer is followed by a refit.
    if (r->movingSlot >= 0) membersChanged();
    if (auto it = std::find(provisional.begin(), provisional.end(), r); it != provisional.end()) {
        pendingWorld->remove(r->pendingObject.get());
        provisional.erase(it);
    }
    r->comp->rec_ = nullptr;
    auto it = std::find_if(colliders.begin(), colliders.end(), [&](auto& u) { return u.get() == r; });
    if (it != colliders.end()) colliders.erase(it);
}

// A new body can take over colliders that were static or belonged to a body further up, so the
// whole subtree is resolved again. bodyFor() finds a body only through rec_, which is therefore
// set here.
BodyRec* PhysicsImpl::addBody(RigidBody* b) {
    auto r = std::make_unique<BodyRec>();
    r->comp = b;
    r->impl = this;
    BodyRec* p = r.get();
    bodies.push_back(std::move(r));
    b->rec_ = p;
    anyBodyDirty = true;
    markSubtree(b->object());
    return p;
}

// Gives the colliders back: each is detached and asked to resolve, so the next syncBullet() finds
// it another body up the hierarchy or makes it static.
void PhysicsImpl::removeBody(BodyRec* b) {
    // Remember the motion so a re-enabled body carries on.
    if (b->rb) {
        b->comp->s_.velocity = fromBt(b->rb->getLinearVelocity());
        b->comp->s_.angularVelocity = fromBt(b->rb->getAngularVelocity());
    }
    // A copy, because detach() erases from b->colliders while this loop runs.
    std::vector<ColliderRec*> cs = b->colliders;
    for (ColliderRec* c : cs) {
        detach(*c);
        requestResolve(*c);
    }
    for (auto& w : wheels)
        if (w->body == b) {
            // The wheel outlives the body's record, so its pointer is cleared and attachWheels()
            // gets to look again in the next step.
            w->body = nullptr;
            wheelsToAttach = true;
        }
    removeBodyFromWorld(*b);
    b->comp->rec_ = nullptr;
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& u) { return u.get() == b; });
    if (it != bodies.end()) bodies.erase(it);
    membersChanged();
}

WheelRec* PhysicsImpl::addWheel(Wheel* w) {
    auto r = std::make_unique<WheelRec>();
    r->comp = w;
    r->impl = this;
    WheelRec* p = r.get();
    wheels.push_back(std::move(r));
    wheelsToAttach = true;
    return p;
}

void PhysicsImpl::removeWheel(WheelRec* r) {
    if (r->body) {
        auto& v = r->body->wheels;
        v.erase(std::remove(v.begin(), v.end(), r), v.end());
    }
    r->comp->rec_ = nullptr;
    auto it = std::find_if(wheels.begin(), wheels.end(), [&](auto& u) { return u.get() == r; });
    if (it != wheels.end()) wheels.erase(it);
}

// For when the bodies above a subtree may have changed. Colliders choose their body anew in
// place(); wheels are cut from theirs here and left for attachWheels().
void PhysicsImpl::markSubtree(SceneObject& o) {
    for (Collider* c : o.getComponentsInChildren<Collider>(true))
        if (c->rec_) requestResolve(*c->rec_);
    for (Wheel* w : o.getComponentsInChildren<Wheel>(true))
        if (w->rec_ && w->rec_->body) {
            auto& v = w->rec_->body->wheels;
            v.erase(std::remove(v.begin(), v.end(), w->rec_), v.end());
            w->rec_->body = nullptr;
            wheelsToAttach = true;
        }
}

// Only notes the wish; the work waits for syncBullet(), so several changes between two steps cost
// one rebuild. The provisional set is marked stale as well, since a shape made for queries may no
// longer fit.
void PhysicsImpl::requestResolve(ColliderRec& r) {
    r.needsResolve = true;
    r.queryShapeReady = false;
    anyResolve = true;
    provisionalStale = true;
}

// Two flags, because two readers clear them separately. A rebuild made for queries clears
// movingQueryDirty only; movingDirty stays set until the step has built its own tree.
void PhysicsImpl::membersChanged() {
    movingDirty = true;
    movingQueryDirty = true;
}

// ------------------------------------------------------------------ shapes and placement

void PhysicsImpl::detach(ColliderRec& r) {
    // Undoes whatever place() set up for this kind of placement. A static or own collider has its
    // Bullet object taken out before it is freed; a compound part has no object of its own, so its
    // body is marked for a rebuild instead.
    switch (r.place) {
        case Place::Static:
            dyn->removeCollisionObject(r.object.get());
            r.object.reset();
            staticDirty = true;
            break;
        case Place::Own:
            dyn->removeCollisionObject(r.object.get());
            r.object.reset();
            break;
        case Place::Compound:
            if (r.body) r.body->markDirty();
            break;
        case Place::None:
            break;
    }
    if (r.body) {
        auto& v = r.body->colliders;
        v.erase(std::remove(v.begin(), v.end(), &r), v.end());
        auto& ch = r.body->children;
        // The slot is set to null, not erased: Bullet reports contacts by child index, and erasing
        // would shift the later children to wrong indices until the body is rebuilt.
        std::replace(ch.begin(), ch.end(), &r, static_cast<ColliderRec*>(nullptr));
    }
    // The moving hierarchy's slot stays: resolve() decides whether the collider keeps it.
    r.body = nullptr;
    r.place = Place::None;
    r.moving = false;
    r.movedStatic = false;
    r.childIndex = -1;
}

// Makes the Bullet shape, the query shape and the volume from the component's sizes and the
// object's scale. Returns false for a non-finite scale or a mesh without a triangle, which leaves
// the collider without a place. It frees the old shapes first, so no Bullet object of this
// collider may still be in a world; place() detaches it beforehand.
bool PhysicsImpl::buildShape(ColliderRec& r) {
    Collider& c = *r.comp;
    SceneObject& o = c.object();
    Vec3 s = o.lossyScale();
    // Mirrored scales count as positive ones: (-2, 1, 1) builds the same shape as (2, 1, 1).
    s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    if (!s.isFinite()) return false;
    r.scale = s;
    r.shapeOffset = Vec3::scale(c.center(), s);
    r.shapeRot = Quat::identity();
    r.shape.reset();
    r.hull.reset();
    r.meshArray.reset();
    r.q = QShape{};
    r.q.trigger = c.isTrigger();
    // Builds an upright capsule and lays it along the chosen axis through shapeRot. The height is
    // scaled along the axis, the radius by the larger of the other two scales. With radius 0.5,
    // height 2 and scale 1, rr is 0.5, hh is 2 and cyl is 0.5: the sphere centres lie 0.5 either
    // side of the middle and the whole is 2 long.
    auto capsule = [&](float radius, float height, int dir) {
        float axisScale = dir == 0 ? s.x : (dir == 1 ? s.y : s.z);
        float other = dir == 0 ? std::max(s.y, s.z) : (dir == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
        float rr = std::max(radius * other, 1e-4f);
        // A height below twice the radius would make cyl negative; raised to that limit, the
        // capsule becomes a sphere.
        float hh = std::max(height * axisScale, 2.0f * rr);
        float cyl = hh * 0.5f - rr;
        if (dir == 0) r.shapeRot = Quat::angleAxis(-90.0f, Vec3::forward());
        if (dir == 2) r.shapeRot = Quat::angleAxis(90.0f, Vec3::right());
        // Bullet wants the full distance between the sphere centres here, while q.half.y below
        // keeps half of it.
        r.shape = std::make_unique<btCapsuleShape>(rr, 2.0f * cyl);
        r.q.kind = QKind::Capsule;
        r.q.half = {rr, cyl, 0};
        r.volume = kPi * rr * rr * 2.0f * cyl + 4.0f / 3.0f * kPi * rr * rr * rr;
    };
    switch (c.kind()) {
        case ShapeKind::Box: {
            auto& b = static_cast<BoxCollider&>(c);
            Vec3 h = Vec3::scale(b.size(), s) * 0.5f;
            // A flat or zero size gets a tiny thickness, so no extent and no volume is zero.
            h = Vec3::max(h, Vec3(1e-4f, 1e-4f, 1e-4f));
            auto box = std::make_unique<btBoxShape>(bt(h));
            // Bullet rounds a box by its margin, and the usual 0.04 would eat most of a thin one.
            // The margin is held to a fifth of the smallest half size: at 0.05 it is 0.01, while
            // from 0.2 upward the cap of 0.04 applies. The core is then set to h minus the margin,
            // so that core plus margin gives h again.
            float m = std::min({h.x, h.y, h.z}) * 0.2f;
            box->setMargin(std::min(0.04f, m));
            box->setImplicitShapeDimensions(bt(h) -
                                            btVector3(box->getMargin(), box->getMargin(), box->getMargin()));
            r.shape = std::move(box);
            r.q.kind = QKind::Box;
            r.q.half = h;
            r.volume = 8.0f * h.x * h.y * h.z;
            break;
        }
        case ShapeKind::Sphere: {
            auto& sp = static_cast<SphereCollider&>(c);
            // A sphere can't be stretched, so the largest scale wins: radius 1 under scale (1, 3,
            // 2) becomes 3.
            float rr = std::max(sp.radius() * std::max({s.x, s.y, s.z}), 1e-4f);
            r.shape = std::make_unique<btSphereShape>(rr);
            r.q.kind = QKind::Sphere;
            r.q.half = {rr, 0, 0};
            r.volume = 4.0f / 3.0f * kPi * rr * rr * rr;
            break;
        }
        case ShapeKind::Capsule: {
            if (r.capsuleController) {
                auto& cc = static_cast<CharacterCapsule&>(c);
                capsule(cc.radius(), cc.height(), 1);
            } else {
                auto& cc = static_cast<CapsuleCollider&>(c);
                capsule(cc.radius(), cc.height(), cc.direction());
            }
            break;
        }
        case ShapeKind::Mesh: {
            auto& mc = static_cast<MeshCollider&>(c);
            if (mc.indices().size() < 3 || mc.vertices().empty()) return false;
            std::vector<Vec3> v(mc.vertices().size());
            // The scale is baked into the vertices, so a change of scale needs new shapes;
            // followBodyPart() and moveStaticCollider() compare r.scale for that reason.
            for (size_t i = 0; i < v.size(); ++i) v[i] = Vec3::scale(mc.vertices()[i], s);
            r.tri.build(v, mc.indices());
            r.meshVerts.resize(v.size() * 3);
            for (size_t i = 0; i < v.size(); ++i) {
                r.meshVerts[i * 3] = v[i].x;
                r.meshVerts[i * 3 + 1] = v[i].y;
                r.meshVerts[i * 3 + 2] = v[i].z;
            }
            r.meshIdx.assign(mc.indices().begin(), mc.indices().end());
            // Bullet copies neither array: the strides describe meshVerts and meshIdx in place.
            // Both must stay unresized for as long as the shape lives.
            r.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(r.meshIdx.size() / 3), r.meshIdx.data(), 3 * static_cast<int>(sizeof(int)),
                static_cast<int>(v.size()), r.meshVerts.data(), 3 * static_cast<int>(sizeof(btScalar)));
            r.shape = std::make_unique<btBvhTriangleMeshShape>(r.meshArray.get(), true);
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vec3& p : v) hull->addPoint(bt(p), false);
            hull->recalcLocalAabb();
            r.hull = std::move(hull);
            r.q.kind = QKind::Mesh;
            r.q.mesh = &r.tri;
            // The volume of the bounding box stands for the mesh's own, which an open mesh
            // wouldn't have. The floor keeps a flat mesh from weighing nothing in the centre of
            // mass.
            Vec3 e = r.tri.bounds.max - r.tri.bounds.min;
            r.volume = std::max(e.x * e.y * e.z, 1e-6f);
            break;
        }
    }
    return true;
}

// Brings the query copy to a world pose and refreshes its bounds. Needs buildShape() to have set
// the kind and sizes. Owner, layer and trigger state are read again each time, so they are current
// after any move.
void PhysicsImpl::updateQueryShape(ColliderRec& r, const Vec3& pos, const Quat& rot) {
    QShape& q = r.q;
    q.owner = &r;
    q.body = r.body;
    q.layerBit = layerBit(r.layer);
    q.excludeLayers = r.comp->excludeLayers();
    q.trigger = r.comp->isTrigger();
    // Capsules are stored as the two sphere centres instead of a position and rotation. With
    // half.y 0.5 standing upright at height 1, they lie at 0.5 and 1.5.
    if (q.kind == QKind::Capsule) {
        Vec3 axis = rot * Vec3::up();
        q.pos = pos - axis * q.half.y;
        q.p1 = pos + axis * q.half.y;
    } else {
        q.pos = pos;
        q.setRotation(rot);
    }
    q.computeBounds();
    // A collider without a slot isn't in the moving tree, so there is nothing to refit; if it is
    // about to join, the rebuild reads r.q anyway.
    if (r.movingSlot >= 0) noteMoved(r);
}

// The same collider may be noted more than once between two refits. That costs a repeated refit,
// not a wrong answer, but the counts are of notes and not of distinct shapes.
void PhysicsImpl::noteMoved(ColliderRec& r) {
    movedShapes.push_back(&r);
    ++movedSinceStep;
}

void PhysicsImpl::resolve(ColliderRec& r) {
    place(r);
    // A collider placed again where it was (a body's part that moved against the body) keeps its
    // slot in the moving hierarchy: a refit follows it. Only joining or leaving rebuilds.
    const bool member = (r.moving || r.movedStatic) && r.valid && r.place != Place::None;
    if (member && r.movingSlot >= 0) {
        noteMoved(r);
    } else if (member || r.movingSlot >= 0) {
        membersChanged();
        r.movingSlot = -1;
    }
}

// Puts the collider into Bullet afresh: as part of a body's compound, as an object of its own
// (triggers on a body and character capsules), or as a static object. A bad shape or pose returns
// early with place None and valid false, and stays out until another resolve is requested.
void PhysicsImpl::place(ColliderRec& r) {
    detach(r);
    r.needsResolve = false;
    r.pendingObject.reset();
    Collider& c = *r.comp;
    SceneObject& o = c.object();
    r.layer = o.layer & 31;
    r.valid = buildShape(r);
    if (!r.valid) return;
    Vec3 op = o.position();
    Quat oq = o.rotation();
    Vec3 wp = op + oq * r.shapeOffset;
    // A character capsule stays upright however its object is turned; only its centre offset
    // follows the rotation.
    Quat wq = r.capsuleController ? r.shapeRot : oq * r.shapeRot;
    if (!wp.isFinite() || !finite(wq)) {
        log::warning("Physics: collider on '" + o.name + "' has a non-finite pose and is left out");
        r.valid = false;
        return;
    }
    BodyRec* body = bodyFor(r);
    if (body) {
        r.body = body;
        r.moving = true;
        body->colliders.push_back(&r);
        SceneObject& bo = body->comp->object();
        Quat bqi = bo.rotation().inverse();
        // Stored relative to the body's object, not to its centre of mass, so it stays right when
        // the centre of mass changes. rebuildBody() subtracts com when it fills the compound.
        r.localPos = bqi * (wp - bo.position());
        r.localRot = (bqi * wq).normalized();
        // For a collider on a body the difference of the two versions is kept. With the object at
        // 7 and the body at 5 it is 2; if both go up by one it is still 2, but if the part alone
        // moves to 8 it is 3, and synchronize() knows that the part moved against its body.
        r.poseVersion = o.poseVersion() - bo.poseVersion();
        if (c.isTrigger()) {
            r.place = Place::Own;
            r.object = std::make_unique<btCollisionObject>();
            // A trigger on a body moves with it, so a mesh one takes part as its hull.
            r.object->setCollisionShape(r.hull ? r.hull.get() : r.shape.get());
            r.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                        btCollisionObject::CF_NO_CONTACT_RESPONSE);
            // An object that never falls asleep has its box refreshed in each step by
            // updateAabbs(), which skips inactive ones.
            r.object->setActivationState(DISABLE_DEACTIVATION);
            r.object->setWorldTransform(bt(wp, wq));
            r.object->setUserIndex(kObjCollider);
            r.object->setUserPointer(&r);
            dyn->addCollisionObject(r.object.get());
        } else {
            // No Bullet object here: the shape enters the compound when rebuildBody() runs, which
            // is why syncBullet() resolves colliders before it rebuilds bodies.
            r.place = Place::Compound;
            body->markDirty();
        }
    } else {
        r.object = std::make_unique<btCollisionObject>();
        r.object->setCollisionShape(r.shape.get());
        int flags = c.isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        // The capsule is moved by game code, so it is kinematic and belongs to the moving
        // hierarchy, though it has no body.
        if (r.capsuleController) {
            r.place = Place::Own;
            r.moving = true;
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            r.object->setActivationState(DISABLE_DEACTIVATION);
        } else {
            r.place = Place::Static;
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            staticDirty = true;
        }
        r.object->setCollisionFlags(flags);
        r.object->setWorldTransform(bt(wp, wq));
        r.object->setUserIndex(kObjCollider);
        r.object->setUserPointer(&r);
        dyn->addCollisionObject(r.object.get());
        // Has to come after adding, since only then does the object have a broadphase proxy whose
        // box can be set.
        if (r.place == Place::Static) settleStaticBox(r.object.get());
        r.poseVersion = o.poseVersion();
    }
    updateQueryShape(r, wp, wq);
}

// The nearest registered body wins, starting at the collider's own object and going up through the
// parents. Bodies without a record or already destroyed are passed over, and the search goes on
// above them. A character capsule never joins a body.
BodyRec* PhysicsImpl::bodyFor(const ColliderRec& r) const {
    if (r.capsuleController) return nullptr;
    for (SceneObject* p = &r.comp->object(); p; p = p->parent())
        for (RigidBody* rb : p->getComponents<RigidBody>())
            if (rb->rec_ && !rb->destroyed()) return rb->rec_;
    return nullptr;
}

void PhysicsImpl::placeForQueries(ColliderRec& r) {
    // Shapes only: nothing of the collider is in Bullet yet, and the step makes them again.
    SceneObject& o = r.comp->object();
    r.pendingObject.reset();  // out of the pending world already; its shape is made anew
    // Set before anything can fail, so that a collider with a bad shape isn't built again for
    // every query; a new pose or a new resolve request brings another try.
    r.queryShapeReady = true;
    r.queryPoseVersion = o.poseVersion();
    r.layer = o.layer & 31;
    r.valid = buildShape(r);
    if (!r.valid) return;
    const Vec3 wp = o.position() + o.rotation() * r.shapeOffset;
    const Quat wq = r.capsuleController ? r.shapeRot : o.rotation() * r.shapeRot;
    if (!wp.isFinite() || !finite(wq)) {
        r.valid = false;  // the step logs it
        return;
    }
    updateQueryShape(r, wp, wq);  // not in the moving hierarchy: nothing noted
    BodyRec* body = bodyFor(r);
    // Must follow updateQueryShape(), which copies r.body, still null for a collider that hasn't
    // been placed. The body it is going to have is filled in here, so queries can already report
    // it.
    r.q.body = body;
    // The shape Bullet will give it: a mesh on a moving body is its convex hull there.
    const bool hull = body && r.hull && (r.comp->isTrigger() || !body->comp->isKinematic());
    r.pendingObject = std::make_unique<btCollisionObject>();
    r.pendingObject->setCollisionShape(hull ? r.hull.get() : r.shape.get());
    r.pendingObject->setWorldTransform(bt(wp, wq));
    r.pendingObject->setUserIndex(kObjCollider);
    r.pendingObject->setUserPointer(&r);
}

// Fills the pending world with the colliders that wait for their first placing. One that already
// has a place and only awaits another is left out, as queries still find it where it was.
void PhysicsImpl::refreshProvisional() {
    provisionalStale = false;
    clearProvisional();
    if (!anyResolve) return;
    for (auto& up : colliders) {
        ColliderRec& c = *up;
        if (!c.needsResolve || c.place != Place::None) continue;
        // A shape made for an earlier query is used again while neither the pose nor the
        // collider's settings have changed.
        if (!c.queryShapeReady || c.comp->object().poseVersion() != c.queryPoseVersion) placeForQueries(c);
        if (!c.valid || !c.pendingObject) continue;
        if (!pendingWorld) pendingWorld = std::make_unique<PendingWorld>();
        pendingWorld->add(c.pendingObject.get());
        provisional.push_back(&c);
    }
}

// The pending world only borrows these objects. They must leave it before a record resets its
// pendingObject, so this runs ahead of both placing and refreshing.
void PhysicsImpl::clearProvisional() {
    for (ColliderRec* c : provisional) pendingWorld->remove(c->pendingObject.get());
    provisional.clear();
}

// Bullet's origin is the centre of mass, the scene's is the object's own. With com (0, 0.5, 0), no
// rotation and Bullet's origin at height 2.5, the object stands at height 2. Needs b.rb to exist.
void PhysicsImpl::objectPose(const BodyRec& b, Vec3& pos, Quat& rot) const {
    const btTransform& t = b.rb->getWorldTransform();
    rot = fromBt(t.getRotation()).normalized();
    pos = fromBt(t.getOrigin()) - rot * b.com;
}

void PhysicsImpl::removeBodyFromWorld(BodyRec& b) {
    if (b.inWorld) dyn->removeRigidBody(b.rb.get());
    b.inWorld = false;
}

void PhysicsImpl::addBodyToWorld(BodyRec& b) {
    if (!b.inWorld) dyn->addRigidBody(b.rb.get());
    b.inWorld = true;
}

void PhysicsImpl::readdObject(btCollisionObject* o) {
    // Re-adding drops the object's pairs; the broadphase finds the ones the filter still allows.
    if (auto* rb = btRigidBody::upcast(o)) {
        dyn->removeRigidBody(rb);
        dyn->addRigidBody(rb);
    } else {
        dyn->removeCollisionObject(o);
        dyn->addCollisionObject(o);
        if (o->isStaticObject()) settleStaticBox(o);
    }
}

void PhysicsImpl::settleStaticBox(btCollisionObject* o) {
    // The broadphase finds pairs between the leaves of its trees. A static object refreshed every
    // step kept a leaf of the step's box (grown by the contact margin) grown again by the
    // broadphase's margin; one left alone is moved, after two steps, into the tree of resting
    // objects with a leaf of its stored box alone, a few centimetres tighter, and then pairs with
    // cars a little later than it used to. So the stored box is made that grown leaf: the same
    // leaf from the start and after the move, and the same pairs as ever.
    dyn->updateSingleAabb(o);
    btBroadphaseProxy* p = o->getBroadphaseHandle();
    if (!p) return;
    const btVector3 grow(gDbvtMargin, gDbvtMargin, gDbvtMargin);
    // updateSingleAabb() has just stored a fresh box, so growing it here doesn't add up over
    // repeated calls. With a margin of 0.05, a box from 0 to 1 is stored as -0.05 to 1.05.
    const btVector3 mn = p->m_aabbMin - grow, mx = p->m_aabbMax + grow;
    broadphase->setAabb(p, mn, mx, dispatcher.get());
}

// Builds the compound, mass and motion settings anew from the solid colliders and puts the body at
// its scene pose. An existing btRigidBody is kept and changed while out of the world, so its
// velocity carries over and its address stays the same. Colliders must have been resolved before,
// as their local poses and shapes are read here.
void PhysicsImpl::rebuildBody(BodyRec& b) {
    b.shapeDirty = false;
    ++bodyRebuilds;
    RigidBody& comp = *b.comp;
    const auto& s = comp.s_;
    SceneObject& o = comp.object();
    b.layer = o.layer & 31;
    Vec3 op = o.position();
    Quat oq = o.rotation();
    bool fresh = !b.rb;
    Vec3 keepVel = s.velocity, keepAng = s.angularVelocity;
    if (!fresh) {
        Vec3 p;
        Quat q;
        objectPose(b, p, q);
        // Read before the body leaves the world and its shape and mass change; a first build
        // starts from the velocity kept in the component instead, which is where removeBody()
        // saves it.
        keepVel = fromBt(b.rb->getLinearVelocity());
        keepAng = fromBt(b.rb->getAngularVelocity());
        removeBodyFromWorld(b);
    }
    if (!op.isFinite() || !finite(oq)) {
        log::warning("RigidBody '" + o.name + "': rejected non-finite pose");
        op = Vec3{};
        oq = Quat::identity();
    }
    // Centre of mass: the one set, else the colliders' volume centre.
    std::vector<ColliderRec*> solids;
    for (ColliderRec* c : b.colliders)
        if (c->place == Place::Compound && c->valid) solids.push_back(c);
    if (s.comSet) {
        b.com = s.com;
    } else {
        Vec3 acc;
        float vol = 0.0f;
        // An average weighted by volume: a part of volume 1 at x = 0 and one of volume 3 at x = 4
        // put the centre at x = 3. Without solid parts it is the object's origin.
        for (ColliderRec* c : solids) {
            acc += c->localPos * c->volume;
            vol += c->volume;
        }
        b.com = vol > 0.0f ? acc / vol : Vec3{};
    }
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solids.size()));
    b.children.clear();
    for (ColliderRec* c : solids) {
        // Bullet numbers children in the order they are added, so children, childIndex and the
        // compound must be filled together for colliderOf() to find the right part.
        c->childIndex = static_cast<int>(b.children.size());
        b.children.push_back(c);
        // A kinematic body can keep the exact triangles; a dynamic one uses the hull.
        btCollisionShape* sh = (c->hull && !s.kinematic) ? c->hull.get() : c->shape.get();
        b.compound->addChildShape(bt(c->localPos - b.com, c->localRot), sh);
    }
    btCollisionShape* shape = b.compound.get();
    btVector3 inertia(0, 0, 0);
    float mass = s.mass;
    if (solids.empty()) {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
        // A body without solid parts still needs inertia to react to torque. It gets that of a
        // solid sphere of radius 0.5: mass 10 gives 0.4 * 10 * 0.25 = 1 about each axis.
        float r = 0.5f;
        inertia = btVector3(1, 1, 1) * (0.4f * mass * r * r);
    } else {
        b.compound->calculateLocalInertia(mass, inertia);
    }
    if (s.kinematic) {
        // Zero mass makes Bullet treat the body as immovable by forces, as it expects of kinematic
        // ones.
        mass = 0.0f;
        inertia = btVector3(0, 0, 0);
    }
    if (fresh) {
        btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
        b.rb = std::make_unique<btRigidBody>(ci);
        b.rb->setUserIndex(kObjBody);
        b.rb->setUserPointer(&b);
    } else {
        b.rb->setCollisionShape(shape);
        b.rb->setMassProps(mass, inertia);
    }
    btRigidBody& rb = *b.rb;
    // Read only after the mass has been set, because Bullet sets or clears its static flag from
    // the mass. The two flags masked out are decided anew, so a body that was kinematic or empty
    // before doesn't keep them.
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (s.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionFlags(flags);
    b.kinematicInWorld = s.kinematic;
    btTransform t = bt(op + oq * b.com, oq);
    rb.setWorldTransform(t);
    rb.setInterpolationWorldTransform(t);
    // Bullet multiplies velocity by (1 - damping)^dt, so damping = 1 - exp(-drag) gives a decay of
    // exp(-drag * dt), whatever the step length. Drag 1 becomes about 0.632 and leaves about 0.368
    // of the speed after one second. Negative drag counts as none.
    rb.setDamping(std::min(1.0f - std::exp(-std::max(s.drag, 0.0f)), 1.0f),
                  std::min(1.0f - std::exp(-std::max(s.angularDrag, 0.0f)), 1.0f));
    rb.setSleepingThresholds(0.08f, 0.08f);
    rb.setAngularFactor(s.freezeRotation ? 0.0f : 1.0f);
    if (s.continuous && !solids.empty()) {
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        // A quarter of the box's diagonal. A box 2 on each side has a diagonal of about 3.46:
        // moving more than about 0.87 in one step starts the continuous test, with a sphere of
        // radius about 0.69.
        float ext = (mx - mn).length() * 0.25f;
        rb.setCcdMotionThreshold(ext);
        rb.setCcdSweptSphereRadius(ext * 0.8f);
    } else {
        rb.setCcdMotionThreshold(0.0f);
    }
    if (s.kinematic) {
        rb.setActivationState(DISABLE_DEACTIVATION);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // Bullet's ordinary setter refuses to leave DISABLE_DEACTIVATION, so a body that was
        // kinematic has to be forced out of it, or it would never sleep again.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
        rb.setLinearVelocity(bt(keepVel));
        rb.setAngularVelocity(bt(keepAng));
    }
    // The world inertia depends on the rotation, so this comes after the transform and the mass
    // are set.
    rb.updateInertiaTensor();
    addBodyToWorld(b);
    // Per-body gravity must be set after adding (the world overwrites it).
    rb.setGravity(s.useGravity && !s.kinematic ? dyn->getGravity() : btVector3(0, 0, 0));
    // Marks the scene pose as taken over. synchronize() looks at bodies after the rebuilds and
    // would otherwise teleport this one as well.
    b.poseVersion = o.poseVersion();
    refreshBodyShapes(b);
}

// Moves the body's query shapes, and the Bullet objects of its triggers, to where Bullet has the
// body. The solid parts need no Bullet update of their own, as they follow through the compound.
void PhysicsImpl::refreshBodyShapes(BodyRec& b) {
    Vec3 p;
    Quat q;
    objectPose(b, p, q);
    for (ColliderRec* c : b.colliders) {
        Vec3 wp = p + q * c->localPos;
        Quat wq = q * c->localRot;
        if (c->place == Place::Own && c->object) c->object->setWorldTransform(bt(wp, wq));
        updateQueryShape(*c, wp, wq);
    }
}

// Sets a new pose at once, without passing through the space between. A dynamic body keeps its
// velocity and is woken; move targets still waiting for the next step are dropped.
void PhysicsImpl::teleportBody(BodyRec& b, const Vec3& pos, const Quat& rot) {
    if (!b.rb) return;
    btTransform t = bt(pos + rot * b.com, rot.normalized());
    b.rb->setWorldTransform(t);
    // Bullet works out a kinematic body's velocity from the gap between this transform and the
    // current one. Setting both keeps the jump from becoming a huge speed.
    b.rb->setInterpolationWorldTransform(t);
    if (!b.kinematicInWorld) b.rb->activate(true);
    if (b.inWorld) dyn->updateSingleAabb(b.rb.get());
    b.hasMovePos = b.hasMoveRot = false;
    refreshBodyShapes(b);
    for (ColliderRec* c : b.colliders)
        if (c->object) dyn->updateSingleAabb(c->object.get());
}

// ------------------------------------------------------------------ synchronisation

void PhysicsImpl::synchronize() {
    // Colliders: layer, pose and local-pose changes made by game code.
    for (auto& up : colliders) {
        ColliderRec& r = *up;
        // A waiting collider is about to be placed from the current scene anyway. An invalid one
        // is left alone until something requests a resolve.
        if (r.needsResolve || !r.valid) {
            if (r.needsResolve) anyResolve = true;
            continue;
        }
        SceneObject& o = r.comp->object();
        int layer = o.layer & 31;
        if (layer != r.layer) {
            r.layer = layer;
            r.q.layerBit = layerBit(layer);
            if (r.object) readdObject(r.object.get());
            // Both hierarchies hold copies of the query shapes, so the new layer bit reaches
            // queries only through a rebuild of whichever tree the collider is in.
            if (r.place == Place::Static && !r.movedStatic)
                staticDirty = true;
            else
                membersChanged();
        }
        switch (r.place) {
            case Place::Static:
                if (o.poseVersion() != r.poseVersion) moveStaticCollider(r);
                break;
            case Place::Own:
                if (r.capsuleController) {
                    uint64_t v = o.poseVersion();
                    if (v != r.poseVersion) {
                        // Stored even if the pose turns out not to be finite; the capsule then
                        // stays where it last was, and the check isn't repeated until the object
                        // changes again.
                        r.poseVersion = v;
                        Vec3 wp = o.position() + o.rotation() * r.shapeOffset;
                        if (wp.isFinite()) {
                            r.object->setWorldTransform(bt(wp, r.shapeRot));
                            dyn->updateSingleAabb(r.object.get());
                            updateQueryShape(r, wp, r.shapeRot);
                        }
                    }
                    break;
                }
                // A trigger on a body takes the same path as a solid part: followBodyPart() turns
                // it down, and it is resolved anew.
                [[fallthrough]];
            case Place::Compound:
                if (r.body && o.poseVersion() - r.body->comp->object().poseVersion() != r.poseVersion &&
                    !followBodyPart(r))
                    requestResolve(r);
                break;
            case Place::None:
                break;
        }
    }
    // Before the bodies are looked at, so that those just rebuilt already carry the current pose
    // version and new bodies have their btRigidBody.
    syncBullet();
    // Bodies moved by game code are teleported; layer changes refresh their pairs.
    for (auto& up : bodies) {
        BodyRec& b = *up;
        SceneObject& o = b.comp->object();
        int layer = o.layer & 31;
        if (layer != b.layer) {
            b.layer = layer;
            if (b.inWorld) readdObject(b.rb.get());
        }
        uint64_t v = o.poseVersion();
        if (v == b.poseVersion) continue;
        Vec3 p = o.position();
        Quat q = o.rotation();
        if (!p.isFinite() || !finite(q)) {
            log::warning("RigidBody '" + o.name + "': rejected non-finite position");
            Vec3 bp;
            Quat bq;
            // Bullet still has the last good pose, so the object is put back there instead of the
            // bad numbers being passed on.
            objectPose(b, bp, bq);
            o.setPositionAndRotation(bp, bq);
        } else {
            teleportBody(b, p, q);
        }
        b.poseVersion = o.poseVersion();
        // The versions of body and parts may have moved apart here; storing the new differences
        // keeps the next synchronize() from taking this for parts moving against the body.
        for (ColliderRec* c : b.colliders) c->poseVersion = c->comp->object().poseVersion() - b.poseVersion;
    }
}

// The cheap way for a part that moves against its body, such as a door on a car: only its child
// transform is changed. Mass, inertia and centre of mass stay those of the last rebuild. Returns
// false where that isn't enough, and the caller requests a full resolve.
bool PhysicsImpl::followBodyPart(ColliderRec& r) {
    BodyRec* b = r.body;
    // The child index is trusted only while the compound matches the records: no rebuild pending,
    // the index in range and the slot still holding this collider.
    if (r.place != Place::Compound || r.comp->isTrigger() || !b || b->shapeDirty || !b->compound || !b->rb ||
        r.childIndex < 0 || r.childIndex >= b->compound->getNumChildShapes() ||
        b->children[r.childIndex] != &r)
        return false;
    SceneObject& o = r.comp->object();
    Vec3 s = o.lossyScale();
    s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    const Vec3 wp = o.position() + o.rotation() * r.shapeOffset;
    const Quat wq = o.rotation() * r.shapeRot;
    if (!(s == r.scale) || !wp.isFinite() || !finite(wq)) return false;  // a new shape, or logged there
    SceneObject& bo = b->comp->object();
    const Quat bqi = bo.rotation().inverse();
    r.localPos = bqi * (wp - bo.position());
    r.localRot = (bqi * wq).normalized();
    r.poseVersion = o.poseVersion() - bo.poseVersion();
    b->compound->updateChildTransform(r.childIndex, bt(r.localPos - b->com, r.localRot));
    // The body wakes as a rebuild would wake it, and its box follows the part.
    b->rb->activate(true);
    if (b->inWorld) dyn->updateSingleAabb(b->rb.get());
    Vec3 p;
    Quat q;
    objectPose(*b, p, q);
    // Placed from Bullet's pose of the body and not from the scene's. If the body was moved as
    // well, synchronize() teleports it afterwards and refreshes the shape again.
    updateQueryShape(r, p + q * r.localPos, q * r.localRot);
    return true;
}

// Brings Bullet up to date in a fixed order: provisional objects out, colliders placed, bodies
// rebuilt, retired shapes freed. Placing marks bodies dirty, so the rebuilds must come second.
void PhysicsImpl::syncBullet() {
    clearProvisional();  // placing makes their shapes anew
    provisionalStale = false;
    if (anyResolve) {
        anyResolve = false;
        for (size_t i = 0; i < colliders.size(); ++i)
            if (colliders[i]->needsResolve) resolve(*colliders[i]);
    }
    if (anyBodyDirty) {
        anyBodyDirty = false;
        for (auto& b : bodies)
            if (b->shapeDirty) rebuildBody(*b);
    }
    // Last, because until the rebuilds above are done an old compound may still point at these
    // shapes.
    retired.clear();
}

// Makes the hierarchies fit for queries between steps without touching the simulated world.
// Unplaced colliders go to the pending world; everything else is rebuilt or refitted only if
// something changed.
void PhysicsImpl::prepareQueries() {
    if (staticDirty) buildStaticHierarchy();
    if (movingQueryDirty)
        rebuildMovingHierarchy(false);
    else if (!movedShapes.empty())
        refitMovingHierarchy();
    bool moved = false;
    // Nothing tells us when the object of a waiting collider moves, so the pose versions are
    // compared before each use.
    for (const ColliderRec* c : provisional) moved |= c->comp->object().poseVersion() != c->queryPoseVersion;
    if (provisionalStale || moved) refreshProvisional();
}

void PhysicsImpl::updateHierarchiesForStep() {
    // A refitted tree answers exactly as a fresh one; it only gets slower as its boxes spread. Past
    // these bounds a rebuild is cheaper than the slower queries.
    constexpr int kMaxRefits = 100;
    constexpr float kMaxCostGrowth = 1.5f;
    if (staticDirty) buildStaticHierarchy();
    if (movingDirty) {
        rebuildMovingHierarchy(true);
    } else {
        if (!movedShapes.empty()) refitMovingHierarchy();
        // Steps in which only a few shapes moved don't count toward the refit limit, so a quiet
        // scene keeps its tree. With a cost of 100 when built, the tree is rebuilt once it passes
        // 150, or at the hundredth counted refit.
        if (movedSinceStep > static_cast<int>(kFewMoved) &&
            (++movingRefits >= kMaxRefits || movingBvh.cost() > movingBuildCost * kMaxCostGrowth))
            rebuildMovingHierarchy(true);
    }
    movedSinceStep = 0;
}

// Builds the tree and the grid over static colliders that have never been moved; moved ones are in
// the moving hierarchy, and having them in both would report them twice.
void PhysicsImpl::buildStaticHierarchy() {
    staticDirty = false;
    std::vector<QShape> shapes;
    for (auto& c : colliders)
        if (c->place == Place::Static && c->valid && !c->movedStatic) shapes.push_back(c->q);
    std::vector<Aabb> boxes(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) boxes[i] = shapes[i].bounds;
    staticBvh.build(boxes);
    staticShapes.resize(shapes.size());
    // Shapes are stored in the tree's leaf order, and the boxes are put in that order too before
    // the grid is built, so an index from either structure points into the same staticShapes.
    for (size_t i = 0; i < shapes.size(); ++i) staticShapes[i] = shapes[staticBvh.order()[i]];
    for (size_t i = 0; i < shapes.size(); ++i) boxes[i] = staticShapes[i].bounds;
    staticGrid.build(boxes);
}

// Gathers the members afresh and hands out new slots; a slot is the collider's index in both
// movingShapes and the tree's order. Waiting refits are dropped, as the boxes are read from the
// current shapes.
void PhysicsImpl::rebuildMovingHierarchy(bool forStep) {
    movingQueryDirty = false;
    movedShapes.clear();
    std::vector<ColliderRec*> members;
    for (auto& c : colliders) {
        c->movingSlot = -1;
        if ((c->moving || c->movedStatic) && c->valid && c->place != Place::None) members.push_back(c.get());
    }
    std::vector<Aabb> boxes(members.size());
    for (size_t i = 0; i < members.size(); ++i) boxes[i] = members[i]->q.bounds;
    movingBvh.build(boxes, true);
    movingShapes.resize(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        ColliderRec* c = members[movingBvh.order()[i]];
        movingShapes[i] = c->q;
        c->movingSlot = static_cast<int>(i);
    }
    if (!forStep) return;  // the step builds its own from where things are then
    movingDirty = false;
    movingRefits = 0;
    // The yardstick for later refits: updateHierarchiesForStep() compares the grown cost with this
    // one.
    movingBuildCost = movingBvh.cost();
    ++movingRebuilds;
}

void PhysicsImpl::refitMovingHierarchy() {
    // A few shapes (the player's capsule between steps) refit their own way up; after a step, when
    // most bodies moved, the whole tree is refitted once. Either gives the same boxes.
    if (movedShapes.size() <= kFewMoved) {
        // Each entry has a slot here: a collider that loses its slot also sets the dirty flags,
        // and then a rebuild clears this list before a refit can run.
        for (ColliderRec* c : movedShapes) {
            const auto slot = static_cast<uint32_t>(c->movingSlot);
            movingShapes[slot] = c->q;
            movingBvh.setSlotBox(slot, c->q.bounds);
            movingBvh.refitSlot(slot);
            ++movingSingleRefits;
        }
        movedShapes.clear();
        return;
    }
    movedShapes.clear();
    // Goes over every slot instead of the noted ones and reads the current shape through its
    // owner, so colliders noted twice cost nothing extra.
    for (size_t i = 0; i < movingShapes.size(); ++i) {
        const auto* c = static_cast<const ColliderRec*>(movingShapes[i].owner);
        movingShapes[i] = c->q;
        movingBvh.setSlotBox(static_cast<uint32_t>(i), c->q.bounds);
    }
    movingBvh.refit();
    ++movingFullRefits;
}

// Moves a static collider without building its shape again. The first move takes it from the
// static tree to the moving one; later moves only refit it there, so something moved again and
// again doesn't rebuild the static tree each time.
void PhysicsImpl::moveStaticCollider(ColliderRec& r) {
    SceneObject& o = r.comp->object();
    Vec3 s = o.lossyScale();
    s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    Vec3 wp = o.position() + o.rotation() * r.shapeOffset;
    Quat wq = o.rotation() * r.shapeRot;
    if (!(s == r.scale) || !wp.isFinite() || !finite(wq) || !r.object) {
        // A new size needs a new shape; a bad pose is logged and left out there.
        requestResolve(r);
        return;
    }
    // Taken out and put back, as a new static collider would be: its leaf as the others' (see
    // settleStaticBox), and no pairs kept from where it stood.
    dyn->removeCollisionObject(r.object.get());
    r.object->setWorldTransform(bt(wp, wq));
    dyn->addCollisionObject(r.object.get());
    settleStaticBox(r.object.get());
    r.poseVersion = o.poseVersion();
    if (!r.movedStatic) {
        r.movedStatic = true;
        staticDirty = true;
        membersChanged();
    }
    updateQueryShape(r, wp, wq);
}

int PhysicsImpl::layerOfObject(const btCollisionObject* o) const { return infoOf(o).layer; }

// Finds the collider behind a Bullet contact. For a body the child index picks the part, and null
// comes back if that part has been detached since. An index outside the list, such as -1, falls
// back to the first part still there.
ColliderRec* PhysicsImpl::colliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kObjCollider) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() == kObjBody) {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size()))
            return b->children[childIndex];
        for (ColliderRec* c : b->children)
            if (c) return c;
    }
    return nullptr;
}

// ------------------------------------------------------------------ stepping

void PhysicsImpl::step(float dt) {
    lastDt = dt;
    ++steps;
    // Scene changes go into Bullet first, then the hierarchies are refreshed, so wheels and
    // everything after them see the world as game code left it.
    synchronize();
    updateHierarchiesForStep();
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.rb || !b.inWorld) continue;
        // The motion before the solver changes it. Contacts are read after the step, when a hit
        // has already altered the velocities, so preVelocityAt() uses these values to report the
        // speed of impact.
        b.preVel = fromBt(b.rb->getLinearVelocity());
        b.preAngVel = fromBt(b.rb->getAngularVelocity());
        b.preCom = fromBt(b.rb->getWorldTransform().getOrigin());
        if (b.kinematicInWorld && (b.hasMovePos || b.hasMoveRot)) {
            Vec3 p;
            Quat q;
            objectPose(b, p, q);
            // A target may give only a position or only a rotation; the other half stays as Bullet
            // has it. A move of 0.1 with a dt of 0.02 gives the body a speed of 5, which it passes
            // on to what it pushes.
            if (b.hasMovePos) p = b.movePos;
            if (b.hasMoveRot) q = b.moveRot;
            // Only the current transform moves: Bullet turns the difference into the body's velocity.
            b.rb->setWorldTransform(bt(p + q * b.com, q));
        }
    }
    attachWheels();
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (b.rb && b.inWorld && !b.wheels.empty()) stepWheels(b, dt);
    }
    // With zero substeps allowed, Bullet advances by exactly dt in a single step instead of saving
    // up time for fixed ones.
    dyn->stepSimulation(dt, 0);
    for (auto& up : bodies) {
        BodyRec& b = *up;
        if (!b.rb || !b.inWorld) continue;
        bool moved = false;
        if (b.kinematicInWorld) {
            moved = b.hasMovePos || b.hasMoveRot;
            b.hasMovePos = b.hasMoveRot = false;
            if (!moved) {
                // Stands still: no velocity left over from the last move.
                b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
            }
        } else {
            // A sleeping body hasn't moved, so its object isn't written and its pose version stays
            // the same.
            moved = b.rb->isActive();
        }
        if (!moved) continue;
        Vec3 p;
        Quat q;
        objectPose(b, p, q);
        SceneObject& o = b.comp->object();
        o.setPositionAndRotation(p, q);
        // Records our own write as already known. Otherwise the next synchronize() would take it
        // for a move by game code and teleport the body.
        b.poseVersion = o.poseVersion();
        for (ColliderRec* c : b.colliders) c->poseVersion = c->comp->object().poseVersion() - b.poseVersion;
        refreshBodyShapes(b);
    }
    collectContacts();
}

namespace {
// The same key whichever way round Bullet lists the pair: ids 7 and 3 and ids 3 and 7 both give 3
// in the upper half and 7 in the lower.
uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

// Velocity of the collider at a point before the step: linear plus the turning part. A body
// spinning at 2 radians per second adds 2 to the speed at a point 1 away from its axis. Static
// colliders give zero, and a character capsule gives its own velocity.
Vec3 preVelocityAt(const ColliderRec* c, const Vec3& p) {
    if (!c->body) {
        if (c->capsuleController) return static_cast<CharacterCapsule*>(c->comp)->velocity();
        return {};
    }
    const BodyRec& b = *c->body;
    return b.preVel + Vec3::cross(b.preAngVel, p - b.preCom);
}
}  // namespace

// Turns Bullet's contact points into begin events, two for each new pair of colliders, one seen
// from either side. Pairs are told apart by collider and not by body, so two parts of one car
// touching the same wall make two pairs. Events wait in pending until deliver().
void PhysicsImpl::collectContacts() {
    std::unordered_set<uint64_t> nowTouching, nowTrigger;
    struct Fresh {
        uint64_t key;
        // Indices and not pointers, because pending grows while this runs and may move its
        // elements.
        size_t a, b;  // indices in pending
    };
    std::vector<Fresh> fresh;
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ColliderRec* ca = colliderOf(o0, pt.m_index0);
            ColliderRec* cb = colliderOf(o1, pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            bool trig = ca->comp->isTrigger() || cb->comp->isTrigger();
            // Solid contact is reported only when at least one side is a dynamic body.
            if (!trig && !(ca->body && !ca->body->kinematicInWorld) &&
                !(cb->body && !cb->body->kinematicInWorld))
                continue;
            uint64_t key = pairKey(ca->id, cb->id);
            auto& now = trig ? nowTrigger : nowTouching;
            auto& before = trig ? triggering : touching;
            Vec3 pa = fromBt(pt.getPositionWorldOnA()), pb = fromBt(pt.getPositionWorldOnB());
            Vec3 point = (pa + pb) * 0.5f;
            Vec3 nB = fromBt(pt.m_normalWorldOnB);  // from B toward A
            // Asked before the check against now, which holds new pairs as well; the other way
            // round, the further points of a new pair would be lost.
            auto freshIt =
                std::find_if(fresh.begin(), fresh.end(), [&](const Fresh& f) { return f.key == key; });
            if (freshIt != fresh.end()) {
                // Another point of a pair that began this step.
                PendingContact& ea = pending[freshIt->a];
                PendingContact& eb = pending[freshIt->b];
                // Another manifold of the pair may list the two the other way round, so normal and
                // impulse are turned to fit the side that the event was made for.
                bool aIsA = ea.self.get() == ca->comp;
                ea.contacts.push_back({point, aIsA ? nB : -nB, pt.getDistance()});
                eb.contacts.push_back({point, aIsA ? -nB : nB, pt.getDistance()});
                Vec3 imp = nB * pt.getAppliedImpulse();
                ea.impulse += aIsA ? imp : -imp;
                eb.impulse += aIsA ? -imp : imp;
                continue;
            }
            if (now.count(key)) continue;
            // A pair from the last step goes on as long as it has any contact point, whatever the
            // distance. Together with the limit below this stops a resting contact that opens and
            // closes slightly from beginning again and again.
            if (before.count(key)) {
                now.insert(key);
                continue;
            }
            // Bullet keeps points for shapes that are near but not touching. A pair begins only at
            // a gap of 0.005 or less; at 0.01 it is left out and looked at again in the next step.
            if (pt.getDistance() > 0.005f) continue;
            now.insert(key);
            Vec3 va = preVelocityAt(ca, point), vb = preVelocityAt(cb, point);
            Vec3 imp = nB * pt.getAppliedImpulse();
            PendingContact ea, eb;
            ea.self = Ref<Collider>(ca->comp);
            ea.other = Ref<Collider>(cb->comp);
            ea.otherBody = Ref<RigidBody>(cb->body ? cb->body->comp : nullptr);
            ea.trigger = trig;
            // The other side's velocity as seen from self, so the two events of a pair carry
            // opposite vectors.
            ea.relativeVelocity = vb - va;
            ea.impulse = imp;
            ea.contacts.push_back({point, nB, pt.getDistance()});
            eb.self = Ref<Collider>(cb->comp);
            eb.other = Ref<Collider>(ca->comp);
            eb.otherBody = Ref<RigidBody>(ca->body ? ca->body->comp : nullptr);
            eb.trigger = trig;
            eb.relativeVelocity = va - vb;
            eb.impulse = -imp;
            eb.contacts.push_back({point, -nB, pt.getDistance()});
            pending.push_back(std::move(ea));
            pending.push_back(std::move(eb));
            fresh.push_back({key, pending.size() - 2, pending.size() - 1});
        }
    }
    // Pairs that had no contact point this step are missing from the new sets, so if they meet
    // again they count as new.
    touching.swap(nowTouching);
    triggering.swap(nowTrigger);
}

// Calls the behaviours' handlers for the collected events. A handler may destroy objects,
// colliders or behaviours, so everything is held through Ref and looked up again before each use.
void PhysicsImpl::deliver() {
    if (pending.empty()) return;
    std::vector<PendingContact> events;
    // Emptied before the first handler runs: contacts collected while handlers are at work land in
    // pending and wait for the next call, and this loop isn't disturbed.
    events.swap(pending);
    for (PendingContact& e : events) {
        Collider* self = e.self.get();
        Collider* other = e.other.get();
        if (!self || !other || self->destroyed() || other->destroyed()) continue;
        // The collider's own object and, when another, the object of its body (an empty slot is skipped).
        Ref<SceneObject> targets[2] = {Ref<SceneObject>(&self->object()), Ref<SceneObject>()};
        if (RigidBody* rb = self->attachedRigidBody())
            if (&rb->object() != &self->object()) targets[1] = Ref<SceneObject>(&rb->object());
        for (auto& t : targets) {
            SceneObject* obj = t.get();
            if (!obj || obj->pendingDestroy()) continue;
            // The component list is copied because a handler may add or remove components on this
            // object; those added meanwhile don't get the current event.
            std::vector<Ref<Behaviour>> list;
            for (int i = 0; i < obj->componentCount(); ++i) list.emplace_back(obj->componentAt(i));
            for (auto& ref : list) {
                Behaviour* b = ref.get();
                Collider* o2 = e.other.get();
                if (!b || b->destroyed() || !b->isActiveAndEnabled()) continue;
                // An earlier handler may have destroyed the other collider. The behaviours left
                // have nothing to be told about, so the loop ends.
                if (!o2 || o2->destroyed()) break;
                if (e.trigger) {
                    b->onTriggerEnter(*o2);
                } else {
                    Collision c;
                    c.collider = o2;
                    // Null when the other collider had no body at the time of the contact, so
                    // handlers must check it.
                    c.rigidBody = e.otherBody.get();
                    c.thisCollider = e.self.get();
                    c.relativeVelocity = e.relativeVelocity;
                    c.impulse = e.impulse;
                    c.contacts = e.contacts;
                    b->onCollisionBegin(c);
                }
            }
        }
    }
}

}  // namespace eng::detail
