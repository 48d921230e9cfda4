// How many cores this process may use (its CPU affinity, as `taskset` sets it, not the machine's
// count), and a way for a background worker to give way to the game thread.
#pragma once

namespace eng::workers {

// At least 1.
int usableCores();
// Lowers the calling thread's scheduling priority, so that work done in the background while the
// frames go on (a bake during a loading screen) takes the cores the game thread leaves free
// instead of sharing them with it. Best effort: nothing happens where the system refuses.
void yieldToForeground();

}  // namespace eng::workers
