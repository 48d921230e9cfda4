// The cores a worker pool may use follow the process's affinity (what `taskset -c 0` gives), not
// the machine's core count: a pool of eight on one core leaves a frame an eighth of it.
#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include "engine/core/WorkerThreads.h"

TEST(WorkerThreads, UsableCoresFollowTheAffinityOfTheCaller) {
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const int all = eng::workers::usableCores();
    EXPECT_EQ(all, CPU_COUNT(&before));
    int first = 0;
    while (!CPU_ISSET(first, &before)) ++first;
    // On a thread of its own, so the rest of the test process keeps its cores.
    int seen = 0;
    std::thread t([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) seen = eng::workers::usableCores();
    });
    t.join();
    EXPECT_EQ(seen, 1);
}
