// The navigation mesh kept in a file: a loaded mesh answers exactly as the baked one did, and a
// cache of other geometry, cut short, overwritten with something else or with a changed byte is
// not used: the mesh is baked again, with a log line, and the file is replaced.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavBakeCache.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/World.h"
#include "tests/support/TempFolder.h"

namespace eng {
namespace {

using testutil::TempFolder;

// Four tiles: a wall with a gap and a turned building on a kerbed plot on a 40 x 40 m ground.
NavGeometry yard(float wallLength = 34) {
    NavGeometry g;
    g.addBox({0, -0.5f, 0}, {40, 1, 40}, Quat::identity(), NavAreas::Walkable);
    g.addBox({-3, 5, 0}, {wallLength, 10, 2}, Quat::identity(), NavAreas::NotWalkable);
    g.addBox({-10, 0.075f, 12}, {14, 0.15f, 14}, Quat::identity(), NavAreas::Walkable);
    g.addBox({-10, 4, 12}, {10, 8, 10}, Quat::euler(0, 30, 0), NavAreas::NotWalkable);
    g.addBox({8, 0, -8}, {6, 0, 20}, Quat::identity(), NavAreas::Road);
    return g;
}

// Nearest points and paths over a grid of the yard, every number as it came out.
std::string answers(const BakedNavMesh& m) {
    std::string out;
    char buf[128];
    for (float x = -18; x <= 18; x += 6)
        for (float z = -18; z <= 18; z += 6) {
            NavHit hit;
            if (m.samplePosition({x, 1, z}, 3.0f, kAllNavAreas, hit)) {
                std::snprintf(buf, sizeof buf, "%a %a %a %d|", hit.position.x, hit.position.y, hit.position.z,
                              hit.area);
                out += buf;
            }
            NavPath p;
            m.calculatePath({-15, 0, -15}, {x, 0, z}, kAllNavAreas, p);
            out += std::to_string(static_cast<int>(p.status));
            for (const Vec3& c : p.corners) {
                std::snprintf(buf, sizeof buf, " %a %a %a", c.x, c.y, c.z);
                out += buf;
            }
            out += "\n";
        }
    return out;
}

class NavBakeCacheTest : public ::testing::Test {
protected:
    void SetUp() override { NavAreas::resetToDefaults(); }
    TempFolder dir;
};

TEST_F(NavBakeCacheTest, ALoadedMeshAnswersExactlyAsTheBakedOne) {
    const NavGeometry g = yard();
    const NavBakeSettings s;
    NavBakeStats baked;
    auto mesh = BakedNavMesh::bake(g, s, &baked);
    ASSERT_TRUE(mesh);
    ASSERT_GT(baked.tilesWithPolygons, 1);
    const uint64_t key = NavBakeCache::key(g, s);
    ASSERT_EQ(NavBakeCache::store(dir.file("nav.cache"), key, *mesh), "");
    NavBakeCache::Loaded l = NavBakeCache::load(dir.file("nav.cache"), key, s);
    ASSERT_TRUE(l.mesh) << l.broken;
    EXPECT_EQ(l.stats.polygons, baked.polygons);
    EXPECT_EQ(l.stats.tilesWithPolygons, baked.tilesWithPolygons);
    EXPECT_EQ(l.mesh->settings().tileSize, mesh->settings().tileSize);
    EXPECT_EQ(answers(*l.mesh), answers(*mesh));

    // The key follows what the mesh depends on, not how many workers bake it.
    NavBakeSettings workers = s;
    workers.workerThreads = 1;
    workers.background = true;
    EXPECT_EQ(NavBakeCache::key(g, workers), key);
    NavBakeSettings wider = s;
    wider.agentRadius = 0.5f;
    EXPECT_NE(NavBakeCache::key(g, wider), key);
    EXPECT_NE(NavBakeCache::key(yard(30), s), key);
}

TEST_F(NavBakeCacheTest, AnUnusableCacheIsBakedAnewWithALogLineAndReplaced) {
    const std::string file = dir.file("navmesh.cache");
    auto bakeInWorld = [&](const NavGeometry& g, bool writable = true) {
        World w;
        NavMesh& nav = w.system<NavMesh>();
        nav.cacheFile = file;
        nav.cacheWritable = writable;
        EXPECT_TRUE(nav.bake(g));
        return answers(*nav.mesh());
    };
    const std::string expected = answers(*BakedNavMesh::bake(yard(), NavBakeSettings{}));
    {
        LogCapture log;
        EXPECT_EQ(bakeInWorld(yard()), expected);
        EXPECT_FALSE(log.containsPrefix("NavMesh: loaded"));
        ASSERT_TRUE(TempFolder::exists(file));
    }
    const std::string good = TempFolder::read(file);
    struct Case {
        const char* what;
        std::string content;  // written over the cache before the bake
        std::string line;     // logged
        LogLevel level;
    };
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x5a);
    const Case cases[] = {
        {"intact", good, "NavMesh: loaded the baked mesh from " + file, LogLevel::Info},
        {"cut short", good.substr(0, good.size() / 3),
         "NavMesh: the mesh in " + file + " is broken (cut short); baking anew", LogLevel::Warning},
        {"something else", "{\"coins\": 12}",
         "NavMesh: the mesh in " + file + " is broken (not a mesh cache); baking anew", LogLevel::Warning},
        {"a changed byte", flipped,
         "NavMesh: the mesh in " + file + " is broken (its tiles do not match their checksum); baking anew",
         LogLevel::Warning},
        {"empty", "", "NavMesh: the mesh in " + file + " is broken (not a mesh cache); baking anew",
         LogLevel::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder::write(file, c.content);
        LogCapture log;
        EXPECT_EQ(bakeInWorld(yard()), expected);
        bool found = false;
        for (const LogEntry& e : log.entries()) found = found || (e.text == c.line && e.level == c.level);
        EXPECT_TRUE(found) << c.line;
        EXPECT_EQ(TempFolder::read(file), good) << "replaced by the new bake";
    }

    // Other geometry: baked, said so, and the cache now holds the new mesh.
    {
        LogCapture log;
        const std::string other = bakeInWorld(yard(30));
        EXPECT_TRUE(
            log.contains("NavMesh: the mesh in " + file + " was baked from other geometry; baking anew"));
        EXPECT_NE(other, expected);
        EXPECT_NE(TempFolder::read(file), good);
    }
    // A folder the game may not write to: read, never written.
    {
        LogCapture log;
        bakeInWorld(yard(), false);
        EXPECT_TRUE(log.containsPrefix("NavMesh: the mesh in " + file + " was baked from other geometry"));
        EXPECT_NE(TempFolder::read(file), good);
    }
}

}  // namespace
}  // namespace eng
