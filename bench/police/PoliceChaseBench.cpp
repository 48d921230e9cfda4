// Police chase soak in the real city of the "Gameplay" scene: the player's car driven round the
// road loop by a script with 3 stars kept up, for 10 simulated minutes by default, then a stop in
// the open and a drive into the garage; prints the chase figures.
//   bench_police [--seconds S] [--speed M/S] [--stars N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/physics/Wheel.h"
#include "game/road/WaypointNetwork.h"
#include "tests/game/world/CityPoliceChase.h"

using namespace taxi;
using namespace taxi::test;

namespace {

// Route planning on one police car's own network of the city: A* between spread pairs, and the
// graph build a car makes when it starts.
void routePlanning(CityPoliceChase& chase) {
    PoliceCarAI* ai = nullptr;
    // Entries can be null, so this keeps the last car in the list that still exists. With none,
    // there is no network to measure and nothing is printed.
    for (auto& r : chase.wanted()._activePoliceCars)
        if (r.get()) ai = r.get();
    WaypointNetwork* net = ai ? ai->nodes() : nullptr;
    if (!net || net->count() < 2) return;
    const int n = net->count(), plans = 2000;
    size_t entries = 0;
    auto t0 = std::chrono::steady_clock::now();
    // The two strides scatter starts and goals over the network in a repeatable way. With n = 100,
    // k = 1 plans from 19 to 79. The n / 2 offset keeps k = 0 from starting at its own goal. The
    // products are int: k * 104729 would overflow beyond about 20,000 plans.
    for (int k = 0; k < plans; ++k)
        entries += net->FindPathAStar((k * 7919) % n, (k * 104729 + n / 2) % n).size();
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / plans;
    // Rebuilt after the searches, with the car's own settings, so that the line test count printed
    // below belongs to this timed build.
    t0 = std::chrono::steady_clock::now();
    net->BuildGraph(ai->graphSettings);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The average route length is an integer division and rounds down: 75,000 entries over 2,000
    // plans print as 37.
    std::printf(
        "  route planning: %d waypoints, %.1f us per A* search (routes of %zu waypoints on average), graph "
        "build %.2f ms with %d line tests\n",
        n, us, entries / plans, ms, net->graph.lineTestsLastBuild());
}

}  // namespace

int main(int argc, char** argv) {
    float seconds = 600.0f, speed = 11.0f;
    int stars = 3;
    // -1 means not given: the template then keeps its own value. Zero and negative values are
    // ignored in the same way.
    float chaseMax = -1, grip = -1, minCorner = -1, brakeDist = -1, stuck = -1, detect = -1;
    // Each option takes a value, so the loop stops one short of the end and a last word without a
    // value is not read. Unknown words are skipped silently.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--speed"))
            speed = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--stars"))
            stars = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--chase-max"))
            chaseMax = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--stuck"))
            stuck = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--detect"))
            detect = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--grip"))
            grip = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--min-corner"))
            minCorner = static_cast<float>(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--corner-brake"))
            brakeDist = static_cast<float>(std::atof(argv[++i]));
    }
    // Set before the first city loads, so that its routine messages stay out of the figures.
    eng::log::setConsoleLevel(eng::LogLevel::Warning);
    {
        // Started before the city is built, so the wall time and the real-time factor include
        // loading the scene. A 600 s chase that takes 30 s in all prints as 20x.
        const auto t0 = std::chrono::steady_clock::now();
        CityPoliceChase chase;
        if (!chase.ready()) {
            std::printf("chase soak: the Gameplay scene did not load with its police\n");
            return 1;
        }
        // Overrides go on the template before the run starts. Without a template that has a
        // PoliceCarAI they are all skipped, the wheel grip included. The two later scenarios do
        // not apply them.
        eng::SceneObject* tpl = chase.wanted().policeTemplate.get();
        if (PoliceCarAI* ai = tpl ? tpl->getComponent<PoliceCarAI>() : nullptr) {
            if (chaseMax > 0) ai->chaseMaxSpeed = chaseMax;
            if (stuck > 0) ai->stuckDetectionTime = stuck;
            if (detect > 0) ai->detectionDistance = detect;
            if (minCorner > 0) ai->minimumCornerSpeed = minCorner;
            if (brakeDist > 0) ai->cornerBrakeDistance = brakeDist;
            if (grip > 0)
                for (eng::Wheel* w : tpl->getComponentsInChildren<eng::Wheel>()) w->sidewaysFriction = grip;
        }
        chase.placeCar(0.0f);
        ChaseStats s = chase.run(seconds, stars, 0.0f, speed);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        char title[160];
        std::snprintf(title, sizeof title, "chase soak, %d stars, player's car at %.0f m/s round the loop",
                      stars, speed);
        s.print(title);
        std::printf("  wall time %.1f s (%.0fx real time)\n", wall, seconds / wall);
        // Has to follow the run, which leaves police cars in the list to borrow a network from,
        // and comes after the wall time is taken so as not to add to it.
        routePlanning(chase);
        std::printf("\n");
    }
    {
        // A new city for each scenario; the scope has already destroyed the previous one, so no
        // stars or police carry over. The car is placed at 300 and run gets the same 300, with
        // speed 0 for the stop.
        CityPoliceChase chase;
        chase.placeCar(300.0f);
        ChaseStats s = chase.run(120.0f, stars, 300.0f, 0.0f, false);
        s.print("stop in the open, 3 stars, 120 s");
    }
    {
        CityPoliceChase chase;
        chase.placeCar(0.0f);
        // These figures are dropped: this run only gets a chase going. The same city then
        // continues with the car hidden, and the escapes printed come from the second run alone.
        chase.run(20.0f, stars, 0.0f, speed, false);
        chase.hideInGarage();
        ChaseStats s = chase.run(30.0f, stars, 0.0f, 0.0f, false);
        std::printf("into the garage after 20 s of chase: level %d, escapes %d, police left %d\n",
                    chase.wanted().wantedLevel, s.escapes, chase.wanted().GetActivePoliceCount());
    }
    // The exit code reports only whether the first city loaded; the chase figures are printed, not
    // judged.
    return 0;
}
