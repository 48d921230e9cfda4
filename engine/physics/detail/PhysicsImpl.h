// Inside of the PhysicsWorld: the Bullet world, the records behind every body, collider and wheel,
// the two query hierarchies (static city, moving bodies) and the pending notifications.
// Only the physics module's own .cpp files include this header.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Wheel.h"
#include "engine/physics/detail/PendingWorld.h"
#include "engine/physics/detail/Shapes.h"
#include "engine/physics/detail/StaticGrid.h"
#include "engine/scene/Ref.h"

namespace eng {
class Collider;
class RigidBody;
class Wheel;
class World;
class SceneObject;
class Behaviour;
class CharacterCapsule;
}  // namespace eng

namespace eng::detail {

struct BodyRec;
struct PhysicsImpl;

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform bt(const Vec3& p, const Quat& q) { return btTransform(bt(q), bt(p)); }

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kObjBody = 1, kObjCollider = 2, kObjQuery = 3 };

enum class Place { None, Static, Compound, Own };

struct ColliderRec {
    Collider* comp = nullptr;
    PhysicsImpl* impl = nullptr;
    uint32_t id = 0;
    BodyRec* body = nullptr;
    Place place = Place::None;
    bool moving = false;  // owned by a body or a character capsule: in the moving hierarchy
    // A static collider whose object moved: still static in Bullet (put back where it went, so its
    // pairs stay those of a static collider), and in the moving hierarchy for queries, where
    // following it costs a refit instead of rebuilding the static city's hierarchy and grid.
    bool movedStatic = false;
    int movingSlot = -1;  // its slot in the moving hierarchy, -1 when not in it
    bool capsuleController = false;
    bool needsResolve = true;
    // Waiting to be placed: its query shape made where its object stood at queryPoseVersion.
    bool queryShapeReady = false;
    uint64_t queryPoseVersion = 0;
    bool valid = false;  // has a usable shape
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> hull;  // convex stand-in for meshes on dynamic bodies
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<int> meshIdx;
    std::vector<btScalar> meshVerts;
    std::unique_ptr<btCollisionObject> object;         // Static and Own places
    std::unique_ptr<btCollisionObject> pendingObject;  // its stand-in in the pending world
    int childIndex = -1;
    TriMesh tri;
    QShape q;  // world-space query shape (pose refreshed by sync)
    // Shape frame relative to the body's object (Compound and Own on a body).
    Vec3 localPos;
    Quat localRot;
    // Shape frame relative to the collider's object.
    Vec3 shapeOffset;
    Quat shapeRot;
    Vec3 scale;                // the object's scale the shape was built for
    uint64_t poseVersion = 0;  // Static/capsule: object's version; on a body: version below the body
    int layer = 0;
    float volume = 0.0f;
};

struct WheelRec {
    Wheel* comp = nullptr;
    PhysicsImpl* impl = nullptr;
    BodyRec* body = nullptr;
    bool grounded = false;
    float compression = 0.0f;
    float hitDistance = 0.0f;
    float rpm = 0.0f;
    float omega = 0.0f;      // rad/s
    float spinAngle = 0.0f;  // degrees
    float load = 0.0f;
    Vec3 attach, down;
    WheelHit hit;
    bool sliding = false;
    bool active = false;  // the wheel's isActiveAndEnabled, read once a step
};

struct BodyRec {
    RigidBody* comp = nullptr;
    PhysicsImpl* impl = nullptr;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> empty;
    std::vector<ColliderRec*> colliders;  // Compound and Own
    std::vector<ColliderRec*> children;   // by compound child index
    std::vector<WheelRec*> wheels;
    bool shapeDirty = true;
    bool inWorld = false;
    Vec3 com;  // centre of mass in the object's frame
    uint64_t poseVersion = 0;
    int layer = 0;
    bool kinematicInWorld = false;
    Vec3 preVel, preAngVel, preCom;
    bool hasMovePos = false, hasMoveRot = false;
    Vec3 movePos;
    Quat moveRot;
    inline void markDirty();
};

// The body a query reports for a collider's hit: one waiting to be placed has it on its query
// shape only.
inline RigidBody* reportedBody(const ColliderRec& r) {
    const BodyRec* b = r.body ? r.body : static_cast<const BodyRec*>(r.q.body);
    return b ? b->comp : nullptr;
}

struct PendingContact {
    Ref<Collider> self, other;
    Ref<RigidBody> otherBody;
    bool trigger = false;
    Vec3 relativeVelocity;  // other relative to self
    Vec3 impulse;
    std::vector<ContactPoint> contacts;
};

struct CastHit {
    ShapeHit h;
    const QShape* shape = nullptr;
};

struct QueryFilter {
    LayerMask mask = kAllLayers;
    bool hitTriggers = true;
    const void* ignoreBody = nullptr;
    const void* ignoreCollider = nullptr;
    LayerMask moverLayer = 0;  // a moving collider's own layer bit: shapes that exclude it are passed
    bool accepts(const QShape& s) const {
        return (s.layerBit & mask) && (hitTriggers || !s.trigger) && (!ignoreBody || s.body != ignoreBody) &&
               s.owner != ignoreCollider && !(s.excludeLayers & moverLayer);
    }
};

// The Bullet shapes of a collider removed from a body, which the body's compound holds until the
// body is rebuilt.
struct RetiredShapes {
    std::unique_ptr<btCollisionShape> shape, hull;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<int> meshIdx;
    std::vector<btScalar> meshVerts;
};

class FilterCallback;

struct PhysicsImpl {
    explicit PhysicsImpl(World& w);
    ~PhysicsImpl();

    World& world;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dyn;
    std::unique_ptr<btOverlapFilterCallback> filter;

    uint32_t layerMatrix[32];
    uint32_t nextId = 1;
    float lastDt = 0.02f;

    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<WheelRec>> wheels;
    bool wheelsToAttach = false;  // some wheel may have no body yet (made, or its body left)
    bool anyResolve = false;
    bool anyBodyDirty = true;
    // Colliders waiting to be placed that have no place yet (made, or freed from a removed body):
    // queries answer them from where their objects are, without Bullet, until a step places them.
    std::vector<ColliderRec*> provisional;
    bool provisionalStale = false;
    std::unique_ptr<PendingWorld> pendingWorld;  // the same, for the queries Bullet answers
    std::vector<RetiredShapes> retired;

    // Query hierarchies.
    std::vector<QShape> staticShapes;  // in hierarchy slot order
    Bvh staticBvh;
    StaticGrid staticGrid;  // the same slots, for rays
    bool rayGrid = true;    // false: rays use the hierarchy too (benchmark and agreement tests)
    bool staticDirty = true;
    // The moving hierarchy is refitted as its shapes move and rebuilt when its members change or
    // its quality has dropped; between physics steps a shape that moves (a character capsule, a
    // moved static collider) refits only its own way up. Which tree the step keeps is decided by
    // the steps alone: a query may refit (the same boxes whenever it comes) or build a tree for
    // itself when members changed, but the step then builds its own, and counts refits per step.
    std::vector<QShape> movingShapes;  // in hierarchy slot order
    Bvh movingBvh;
    bool movingDirty = true;                // members changed since the step's last rebuild
    bool movingQueryDirty = true;           // members changed since the last rebuild (for queries too)
    std::vector<ColliderRec*> movedShapes;  // in the hierarchy, moved since the last refit
    std::vector<const QShape*> fanShapes;   // scratch of rayFanDistances
    struct RayLeaf {
        const Bvh::Node* node;
        uint32_t startsInside;  // items (by bit) that every ray starts inside
    };
    std::vector<RayLeaf> rayLeaves;  // scratch of castClosestRays
    int movedSinceStep = 0;          // moves of members since the last step
    int movingRefits = 0;            // steps with refits since the step's last rebuild
    float movingBuildCost = 0.0f;    // the hierarchy's cost when the step built it
    int64_t steps = 0;               // counts, for the benchmarks
    int64_t movingRebuilds = 0;
    int64_t movingFullRefits = 0;
    int64_t movingSingleRefits = 0;
    int64_t bodyRebuilds = 0;

    // Notifications.
    std::unordered_set<uint64_t> touching, triggering;
    std::vector<PendingContact> pending;

    // --- registration ---
    ColliderRec* addCollider(Collider* c);
    void removeCollider(ColliderRec* r);
    BodyRec* addBody(RigidBody* b);
    void removeBody(BodyRec* r);
    WheelRec* addWheel(Wheel* w);
    void removeWheel(WheelRec* r);
    void markSubtree(SceneObject& o);
    void requestResolve(ColliderRec& r);
    void membersChanged();

    // --- sync ---
    void synchronize();
    void resolve(ColliderRec& r);
    void place(ColliderRec& r);
    // The body a collider belongs to, or will when it is next placed.
    BodyRec* bodyFor(const ColliderRec& r) const;
    void detach(ColliderRec& r);
    bool buildShape(ColliderRec& r);
    void rebuildBody(BodyRec& b);
    void addBodyToWorld(BodyRec& b);
    void removeBodyFromWorld(BodyRec& b);
    void readdObject(btCollisionObject* o);
    void settleStaticBox(btCollisionObject* o);
    void updateQueryShape(ColliderRec& r, const Vec3& pos, const Quat& rot);
    void noteMoved(ColliderRec& r);
    void refreshBodyShapes(BodyRec& b);
    void objectPose(const BodyRec& b, Vec3& pos, Quat& rot) const;
    void teleportBody(BodyRec& b, const Vec3& pos, const Quat& rot);
    // Bullet brought up to date with the colliders and bodies: only at moments game code decides
    // (a physics step, a character capsule's move, an explicit synchronize), never for a query,
    // because when Bullet's bodies are added, rebuilt or moved decides the next step's contacts.
    void syncBullet();
    // What queries read brought up to date; leaves Bullet and everything a step decides alone.
    void prepareQueries();
    void updateHierarchiesForStep();
    void buildStaticHierarchy();
    void rebuildMovingHierarchy(bool forStep);
    void refitMovingHierarchy();
    void refreshProvisional();
    void clearProvisional();
    // The simulated world, and the pending one when it holds anything.
    template <class F>
    void forEachBulletWorld(F&& f) {
        f(static_cast<btCollisionWorld&>(*dyn));
        if (!provisional.empty()) f(pendingWorld->world());
    }
    void placeForQueries(ColliderRec& r);
    // A solid part of a body moved against the body (an animated hit volume): its child of the
    // body's compound follows in place. False when the body must be rebuilt instead (a new size,
    // a part not yet in the compound); a rebuild takes the body out of the world and drops its
    // contacts, which every step of an animation would otherwise pay.
    bool followBodyPart(ColliderRec& r);
    // A static collider's object moved: follow it in place unless its shape must be made anew.
    void moveStaticCollider(ColliderRec& r);
    int layerOfObject(const btCollisionObject* o) const;

    // --- stepping ---
    void step(float dt);
    void attachWheels();
    void stepWheels(BodyRec& b, float dt);
    void collectContacts();
    void deliver();

    // --- queries on our hierarchies ---
    bool castClosest(const Vec3& o, const Vec3& d, float maxT, float radius, const QueryFilter& f,
                     CastHit& out);
    void castAll(const Vec3& o, const Vec3& d, float maxT, float radius, const QueryFilter& f,
                 std::vector<CastHit>& out);
    // castClosest of n rays (unit dirs, no radius) at once, with the same answers; the moving shapes
    // near them are gathered once, for rays that lie close together (a car's sensor fan or wheels).
    void castClosestRays(const Vec3* origins, const Vec3* dirs, const float* maxTs, int n,
                         const QueryFilter& f, CastHit* out, bool* found);
    // Distance to the first hit along each unit direction from o (infinity where clear): the shapes
    // within maxT of o are gathered once and every ray tests only those.
    void rayFanDistances(const Vec3& o, const Vec3* dirs, int n, float maxT, const QueryFilter& f,
                         float* out);
    // Capsule a-b of radius r along unit d.
    bool castCapsuleClosest(const Vec3& a, const Vec3& b, float r, const Vec3& d, float maxT,
                            const QueryFilter& f, CastHit& out);
    void overlapSphere(const Vec3& c, float r, const QueryFilter& f, std::vector<const QShape*>& out);
    // --- Bullet's own queries ---
    bool bulletCastClosest(const Vec3& o, const Vec3& d, float maxT, float radius, const QueryFilter& f,
                           RaycastHit& out, bool gjk = false);
    void bulletCastAll(const Vec3& o, const Vec3& d, float maxT, float radius, const QueryFilter& f,
                       std::vector<RaycastHit>& out, bool gjk = false);
    bool bulletConvexCast(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                          const QueryFilter& f, RaycastHit& out, float length);
    void bulletOverlap(btCollisionShape& shape, const btTransform& at, const QueryFilter& f,
                       std::vector<Collider*>& out);

    // Which collider a Bullet object (and compound child index) stands for.
    ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) const;
    RaycastHit toHit(const CastHit& c) const;
    bool layersCollide(int a, int b) const { return (layerMatrix[a & 31] >> (b & 31)) & 1u; }
};

inline void BodyRec::markDirty() {
    shapeDirty = true;
    impl->anyBodyDirty = true;
}

}  // namespace eng::detail
