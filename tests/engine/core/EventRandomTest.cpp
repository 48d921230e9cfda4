// Multicast events and the seeded random source.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Event.h"
#include "engine/core/Random.h"

using namespace eng;

// Exercises an event whose handlers change its own list while it is being called, then a seeded
// random source. The first handler captures the event by reference, so removals and additions
// happen in the middle of invoke().
TEST(Event, OrderAndSafeModificationDuringCall) {
    Event<int> e;
    std::vector<std::string> seen;
    EventId second = 0;
    e.add([&](int v) {
        seen.push_back("a" + std::to_string(v));
        e.remove(second);                               // removed during the call: does not run
        e.add([&](int w) { seen.push_back("late"); });  // added during the call: next call
    });
    // The first handler holds second by reference, so it sees the id assigned here, not the 0 it
    // started with.
    second = e.add([&](int) { seen.push_back("b"); });
    e.invoke(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a1"}));
    seen.clear();
    // This call queues another late handler, yet "late" shows up once: it comes from the first
    // call.
    e.invoke(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"a2", "late"}));
}

TEST(Random, SeededRangesAndRepeatability) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.nextU32(), b.nextU32());
    Random r(7);
    std::set<int> ints;
    for (int i = 0; i < 2000; ++i) {
        int v = r.range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        ints.insert(v);
        float f = r.range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
        ASSERT_LE(r.insideUnitCircle().length(), 1.0001f);
    }
    // The upper end is excluded, so range(3, 7) can give 3, 4, 5 and 6.
    EXPECT_EQ(ints.size(), 4u);
    EXPECT_EQ(r.range(5, 5), 5);
}
