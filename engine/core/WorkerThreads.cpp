// Core count from the affinity mask; priority through the thread's nice value (Linux threads have
// their own).
#include "engine/core/WorkerThreads.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace eng::workers {

int usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void yieldToForeground() {
#if defined(__linux__)
    // 5 steps below normal: on a shared core the game thread gets three quarters of the time, so
    // its frames stay short while the work still gets on (measured on one core: 10 steps made a
    // bake three times slower for frames hardly shorter).
    const int tid = static_cast<int>(gettid());
    const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::min(now + 5, 19));
#endif
}

}  // namespace eng::workers
