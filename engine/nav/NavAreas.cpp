// The table of navigation area names and costs.
#include "engine/nav/NavAreas.h"

#include <array>

#include "engine/core/Log.h"

namespace eng {
namespace {
// Holds the one table of area names and path costs behind the static NavAreas functions. An area's
// slot is its index and so its mask bit, and an empty name marks a free slot. Lookups search the
// names in order; define() keeps the slot of a known name and otherwise takes the lowest free one.
struct AreaTable {
    std::array<std::string, kMaxNavAreas> names;
    std::array<float, kMaxNavAreas> costs;
    AreaTable() { reset(); }
    void reset() {
        names = {};
        costs.fill(1.0f);
        names[NavAreas::Walkable] = "Walkable";
        names[NavAreas::NotWalkable] = "Not Walkable";
        names[NavAreas::Road] = "Road";
    }
};
AreaTable& table() {
    // Built on first use, so it is filled even when called during static initialisation.
    static AreaTable t;
    return t;
}
}  // namespace

int NavAreas::find(std::string_view name) {
    // Free slots have empty names, so an empty search would match the first of them.
    if (name.empty()) return -1;
    auto& t = table();
    for (int i = 0; i < kMaxNavAreas; ++i)
        if (t.names[i] == name) return i;
    return -1;
}

int NavAreas::indexOf(std::string_view name) {
    int i = find(name);
    if (i < 0) log::warning("NavAreas: unknown area '" + std::string(name) + "'");
    return i;
}

// An unknown name gives -1, which bit() turns into 0.
NavAreaMask NavAreas::maskOf(std::string_view name) { return bit(indexOf(name)); }

std::string NavAreas::nameOf(int index) {
    return index >= 0 && index < kMaxNavAreas ? table().names[index] : std::string();
}

int NavAreas::define(std::string name, float c) {
    if (name.empty()) {
        log::warning("NavAreas: an area needs a name");
        return -1;
    }
    int existing = find(name);
    // With the default table, define("Road", 3) changes the cost of slot 2 and returns 2.
    if (existing >= 0) {
        setCost(existing, c);
        return existing;
    }
    auto& t = table();
    for (int i = 0; i < kMaxNavAreas; ++i) {
        if (t.names[i].empty()) {
            t.names[i] = std::move(name);
            t.costs[i] = c;
            return i;
        }
    }
    log::warning("NavAreas: no free area slot for '" + name + "'");
    return -1;
}

float NavAreas::cost(int index) { return index >= 0 && index < kMaxNavAreas ? table().costs[index] : 1.0f; }

void NavAreas::setCost(int index, float c) {
    if (index < 0 || index >= kMaxNavAreas) return;
    // Detour needs positive costs; a zero or negative cost would make paths meaningless.
    table().costs[index] = c > 0.01f ? c : 0.01f;
}

void NavAreas::resetToDefaults() { table().reset(); }

}  // namespace eng
