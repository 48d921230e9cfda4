// The ground-plane grid for static rays: it must offer every slot whose bounds a ray crosses, in
// odd layouts too, and the world's rays through it must give the hierarchy's answers bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "PhysicsFixture.h"
#include "engine/physics/detail/StaticGrid.h"

namespace eng::test {

using detail::Aabb;
using detail::StaticGrid;

namespace {

// One generator with a fixed seed serves all tests here, GridAgreement's scene included. The
// numbers a test draws therefore depend on which tests ran before it, so a failing ray comes back
// only with the same selection and order of tests.
std::mt19937 rng(99);
float uni(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

// Takes half sizes, unlike the fixture's box(), which takes full ones.
Aabb boxAt(const Vec3& c, const Vec3& half) { return {c - half, c + half}; }

// Slots whose bounds the ray crosses, by the hierarchy's own slab test.
std::set<uint32_t> crossed(const std::vector<Aabb>& b, const Vec3& o, const Vec3& d, float tMax) {
    // A zero component gives an infinite inverse, which rays along the axes bring about on
    // purpose.
    const float inv[3] = {1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
    const float org[3] = {o.x, o.y, o.z};
    std::set<uint32_t> out;
    for (uint32_t i = 0; i < b.size(); ++i) {
        const float lo[3] = {b[i].min.x, b[i].min.y, b[i].min.z},
                    hi[3] = {b[i].max.x, b[i].max.y, b[i].max.z};
        float t;
        if (detail::raySlab<false>(lo, hi, org, inv, 0.0f, tMax, t)) out.insert(i);
    }
    return out;
}

// The position of a box in the list is the slot number the grid hands out for it.
struct Layout {
    const char* name;
    std::vector<Aabb> boxes;
};

std::vector<Layout> layouts() {
    std::vector<Layout> out;
    {
        Layout l{"city blocks, a ground slab and a long wall", {}};
        // The slab is 800 wide while the blocks stand only 14 apart, so very large and small
        // bounds share one grid.
        l.boxes.push_back(boxAt({0, -0.5f, 0}, {400, 0.5f, 400}));
        l.boxes.push_back(boxAt({0, 2, 150}, {150, 2, 0.3f}));
        for (int z = 0; z < 20; ++z)
            for (int x = 0; x < 20; ++x)
                l.boxes.push_back(
                    boxAt({x * 14.0f - 140, 8, z * 14.0f - 140}, {uni(2, 4.5f), uni(2, 8), uni(2, 4.5f)}));
        for (int i = 0; i < 300; ++i)
            l.boxes.push_back(boxAt({uni(-140, 140), 1, uni(-140, 140)}, {0.15f, 1.3f, 0.15f}));
        out.push_back(std::move(l));
    }
    {
        Layout l{"one shape", {boxAt({3, 1, -2}, {1, 1, 1})}};
        out.push_back(std::move(l));
    }
    {
        Layout l{"a heap at one spot", {}};
        // All boxes share one centre, so no choice of cells can part them.
        for (int i = 0; i < 30; ++i)
            l.boxes.push_back(boxAt({5, 0, 5}, {uni(0.1f, 3), uni(0.1f, 3), uni(0.1f, 3)}));
        out.push_back(std::move(l));
    }
    {
        Layout l{"a row along x", {}};
        // The row is about 399 long in x but only 1.2 deep in z, a very lopsided area to divide.
        for (int i = 0; i < 200; ++i) l.boxes.push_back(boxAt({i * 2.0f, 0, 0}, {0.6f, 0.6f, 0.6f}));
        out.push_back(std::move(l));
    }
    {
        Layout l{"only big shapes", {}};
        // The centres differ by at most 20 while each box is 1000 wide, so each covers nearly the
        // whole area.
        for (int i = 0; i < 5; ++i)
            l.boxes.push_back(boxAt({uni(-10, 10), i * 3.0f, uni(-10, 10)}, {500, 1, 500}));
        out.push_back(std::move(l));
    }
    {
        Layout l{"thin and flat, far from the origin", {}};
        // Near 20000 neighbouring floats are about 0.002 apart, so rounding matters when a place
        // is turned into a cell. The boxes have no height at all, and some have hardly any width.
        for (int i = 0; i < 500; ++i)
            l.boxes.push_back(
                boxAt({20000 + uni(0, 300), uni(0, 0.01f), -15000 + uni(0, 300)}, {uni(0, 2), 0, uni(0, 2)}));
        out.push_back(std::move(l));
    }
    return out;
}

}  // namespace

TEST(StaticGrid, OffersEverySlotTheRayCrosses) {
    for (const Layout& l : layouts()) {
        SCOPED_TRACE(l.name);
        StaticGrid g;
        g.build(l.boxes);
        Aabb all;
        for (const Aabb& b : l.boxes) all.grow(b);
        // Starts spread over 0.6 of the full size either way, so some rays begin outside the
        // shapes. The extra 1 keeps a range where the layout is flat. For the row along x this
        // gives 0.6 * 399.2 + 1 = 240.5 against a half length of 199.6.
        Vec3 c = all.center(), e = (all.max - all.min) * 0.6f + Vec3(1, 1, 1);
        int checked = 0;
        for (int i = 0; i < 3000; ++i) {
            Vec3 o = c + Vec3(uni(-e.x, e.x), uni(-e.y, e.y), uni(-e.z, e.z));
            Vec3 d;
            switch (i % 6) {
                case 0:
                    d = {1, 0, 0};
                    break;  // along the axes and the cell lines
                case 1:
                    d = {0, 0, -1};
                    break;
                case 2:
                    d = {0, -1, 0};
                    break;
                case 3:
                    d = {uni(-1, 1), 0, uni(-1, 1)};
                    break;
                default:
                    d = {uni(-1, 1), uni(-1, 1), uni(-1, 1)};
                    break;
            }
            // A random direction can come out almost zero, and normalizing it would give a useless
            // ray.
            if (d.sqrLength() < 1e-6f) continue;
            d = d.normalized();
            // Seven shares no factor with the six kinds of direction, so over the loop each kind
            // also starts from corners.
            if (i % 7 == 0) o = l.boxes[i % l.boxes.size()].min;  // on a corner of a shape
            // The parity of i also follows from i % 6: rays along x and straight down are long,
            // those along -z and the level ones short, and the free directions get both.
            float len = i % 2 ? uni(0.5f, 50) : 1e4f;
            std::set<uint32_t> want = crossed(l.boxes, o, d, len);
            std::set<uint32_t> got;
            float tMax = len;
            // The callback leaves t alone, so the walk has no reason to end early, and t must
            // arrive unchanged in each call. Collecting into a set lets a slot be offered more
            // than once.
            g.traverseRay(o, d, tMax, [&](uint32_t slot, float& t) {
                EXPECT_EQ(t, len);
                got.insert(slot);
            });
            // Checked one way only: the grid may offer slots the ray does not cross, but it must
            // not leave out one that it does.
            for (uint32_t s : want) {
                if (!got.count(s)) {
                    ADD_FAILURE() << "slot " << s << " missed by ray " << o.x << "," << o.y << "," << o.z
                                  << " dir " << d.x << "," << d.y << "," << d.z << " len " << len;
                    // ADD_FAILURE does not end the test, so this return keeps one broken layout
                    // from reporting thousands of rays.
                    return;
                }
            }
            ++checked;
        }
        // Guards against passing because nearly all of the 3000 rays were skipped.
        EXPECT_GT(checked, 2500);
    }
    StaticGrid empty;
    // With no boxes there are no bounds to walk, and the callback must not be called.
    empty.build({});
    float t = 10.0f;
    int calls = 0;
    empty.traverseRay({0, 0, 0}, {1, 0, 0}, t, [&](uint32_t, float&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(StaticGrid, StopsAtTheNearestHit) {
    // A street of 50 boxes: once the first is hit, far cells are not walked.
    std::vector<Aabb> b;
    // Boxes stand at x = 0, 10, up to 490, each reaching 2 either way. The ray starts at x = -20,
    // so it meets the first face at 18 and the second box at 28. Its length of 1000 would
    // otherwise take it through all fifty.
    for (int i = 0; i < 50; ++i) b.push_back(boxAt({i * 10.0f, 0, 0}, {2, 2, 2}));
    StaticGrid g;
    g.build(b);
    std::set<uint32_t> offered;
    float tMax = 1000.0f;
    g.traverseRay({-20, 0, 0}, {1, 0, 0}, tMax, [&](uint32_t slot, float& t) {
        offered.insert(slot);
        // t is a reference into the walk, which must heed the shortened value before going on to
        // further cells.
        if (slot == 0) t = 18.0f;  // hit the first box's face
    });
    EXPECT_TRUE(offered.count(0));
    // Not exactly one, because slots in cells near the hit may be offered as well.
    EXPECT_LT(offered.size(), 5u);
}

// The world's rays: grid against hierarchy over a small town with props, a tilted mesh, rotated
// and scaled boxes, spheres and capsules, and moving bodies.
class GridAgreement : public PhysicsScene {
protected:
    void SetUp() override {
        ground(600.0f);
        box("Wall", {0, 2, 120}, {240, 4, 0.5f});
        // Every fourth column is turned, so its bounds are larger than the boxes themselves. The
        // others keep faces along the axes.
        for (int z = 0; z < 16; ++z)
            for (int x = 0; x < 16; ++x)
                box("House", {x * 13.0f - 100, 0, z * 13.0f - 100}, {uni(5, 9), uni(4, 25), uni(5, 9)}, 0,
                    Quat::euler(0, x % 4 == 0 ? uni(0, 90) : 0.0f, 0));
        for (int i = 0; i < 150; ++i)
            box("Post", {uni(-100, 100), 1.3f, uni(-100, 100)}, {0.25f, 2.6f, 0.25f});
        for (int i = 0; i < 60; ++i)
            sphere("Bush", {uni(-100, 100), 0.5f, uni(-100, 100)}, uni(0.3f, 1.5f), kNpcLayer);
        for (int i = 0; i < 40; ++i) {
            SceneObject* o = world.createObject("Pipe");
            o->setPositionAndRotation({uni(-100, 100), uni(0, 6), uni(-100, 100)},
                                      Quat::euler(uni(0, 90), uni(0, 360), 0));
            auto* c = o->addComponent<CapsuleCollider>();
            c->setRadius(uni(0.2f, 0.8f));
            c->setHeight(uni(1, 6));
            // Uneven scale, set after the collider has its size, so the capsule must follow a
            // later change of its object.
            o->setLocalScale({uni(0.5f, 2), uni(0.5f, 2), uni(0.5f, 2)});
        }
        std::vector<Vec3> v;
        std::vector<uint32_t> idx;
        for (int z = 0; z <= 10; ++z)
            for (int x = 0; x <= 10; ++x) v.push_back({x * 4.0f, uni(-0.3f, 0.3f), z * 4.0f});
        for (uint32_t z = 0; z < 10; ++z)
            for (uint32_t x = 0; x < 10; ++x) {
                // Rows hold 11 vertices, so the first square has corners 0, 1, 11 and 12 and gives
                // triangles 0, 11, 1 and 1, 11, 12. Both wind so that their normals point up
                // before the ramp is tilted.
                uint32_t a = z * 11 + x, b = a + 1, c = a + 11, d = c + 1;
                idx.insert(idx.end(), {a, c, b, b, c, d});
            }
        SceneObject* m = world.createObject("Ramp");
        m->setPositionAndRotation({-20, 1, -20}, Quat::euler(6, 30, 0));
        m->addComponent<MeshCollider>()->setMesh(v, idx);
        for (int i = 0; i < 30; ++i)
            body(box("Crate", {uni(-100, 100), uni(1, 5), uni(-100, 100)}, {1, 1, 1}, kCarLayer), 40.0f);
        // Steps the world so the crates have been moving. The exact comparison below takes no
        // further steps, so both backends see the same scene.
        run(0.2f);
    }
    // The hit record means something only when hit is true.
    struct Answer {
        bool hit = false;
        RaycastHit h;
    };
    // Puts the Fast backend back afterwards, so one call's choice does not leak into later
    // queries.
    Answer cast(QueryBackend b, const Vec3& o, const Vec3& d, float len, LayerMask mask = kAllLayers) {
        physics().setQueryBackend(b);
        Answer a;
        a.hit = physics().raycast(o, d, &a.h, len, mask);
        physics().setQueryBackend(QueryBackend::Fast);
        return a;
    }
};

TEST_F(GridAgreement, GridGivesTheHierarchysAnswersExactly) {
    int hits = 0, total = 0;
    for (int i = 0; i < 6000; ++i) {
        Vec3 o{uni(-130, 130), uni(-1, 30), uni(-130, 130)};
        Vec3 d;
        switch (i % 5) {
            case 0:
                d = {0, -1, 0};
                break;
            case 1:
                d = i % 2 ? Vec3(1, 0, 0) : Vec3(0, 0, 1);
                break;
            case 2:
                d = {uni(-1, 1), uni(-0.1f, 0.1f), uni(-1, 1)};
                break;
            default:
                d = {uni(-1, 1), uni(-1, 1), uni(-1, 1)};
                break;
        }
        if (d.sqrLength() < 1e-6f) continue;
        float len = i % 3 == 0 ? 2000.0f : uni(0.5f, 60);
        // Starts exactly on a surface, where both ways must settle the borderline case alike.
        if (i % 11 == 0) o = {o.x, 0.0f, o.z};  // on the ground's top face
        LayerMask mask = i % 4 == 0 ? ~layerBit(kNpcLayer) : kAllLayers;
        Answer a = cast(QueryBackend::Fast, o, d, len, mask);
        Answer b = cast(QueryBackend::FastHierarchy, o, d, len, mask);
        ++total;
        // Ends the test on a mismatch, since the records below can be compared only if both rays
        // hit.
        ASSERT_EQ(a.hit, b.hit) << "ray " << i;
        if (!a.hit) continue;
        ++hits;
        // Plain equality, without a tolerance: where two shapes are hit at the same distance, both
        // ways must also pick the same one.
        EXPECT_EQ(a.h.collider, b.h.collider) << "ray " << i;
        EXPECT_EQ(a.h.distance, b.h.distance) << "ray " << i;
        EXPECT_EQ(a.h.point.x, b.h.point.x);
        EXPECT_EQ(a.h.point.y, b.h.point.y);
        EXPECT_EQ(a.h.point.z, b.h.point.z);
        EXPECT_EQ(a.h.normal.x, b.h.normal.x);
        EXPECT_EQ(a.h.normal.y, b.h.normal.y);
        EXPECT_EQ(a.h.normal.z, b.h.normal.z);
        EXPECT_EQ(a.h.triangleIndex, b.h.triangleIndex);
    }
    // Agreement on misses alone would prove little, so over a third of the rays must hit
    // something.
    EXPECT_GT(hits, total / 3);
}

TEST_F(GridAgreement, GridFollowsStaticChanges) {
    // A new wall across a street, then moved away: the grid is rebuilt with the hierarchy.
    Vec3 o{-106.5f, 1.0f, -150.0f}, d{0, 0, 1};
    // What this ray meets depends on the random scene, so the answer is kept for comparison
    // instead of being written down.
    Answer before = cast(QueryBackend::Fast, o, d, 400.0f);
    SceneObject* wall = box("NewWall", {-106.5f, 2, -140}, {6, 4, 0.5f});
    // No step comes between making the wall and this ray, so the new collider must be found at
    // once. Its near face is at z = -140.25, which is 9.75 from the start at -150.
    Answer blocked = cast(QueryBackend::Fast, o, d, 400.0f);
    ASSERT_TRUE(blocked.hit);
    EXPECT_EQ(blocked.h.collider->object().name, "NewWall");
    EXPECT_NEAR(blocked.h.distance, 9.75f, 1e-4f);
    // The ray ends at z = -150 + 400 = 250, so a wall at 300 is out of its reach.
    wall->setPosition({-106.5f, 2, 300});
    world.frame(0.02f);  // static poses are picked up by the next step
    Answer moved = cast(QueryBackend::Fast, o, d, 400.0f);
    EXPECT_EQ(moved.hit, before.hit);
    if (moved.hit && before.hit) {
        EXPECT_EQ(moved.h.collider, before.h.collider);
    }
    world.destroy(wall);
    world.frame(0.02f);
    Answer gone = cast(QueryBackend::Fast, o, d, 400.0f);
    // The hierarchy is asked in the same state of the world, with no step between the two rays.
    Answer ref = cast(QueryBackend::FastHierarchy, o, d, 400.0f);
    EXPECT_EQ(gone.hit, ref.hit);
}

}  // namespace eng::test
