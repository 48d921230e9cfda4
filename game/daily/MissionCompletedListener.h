// How a mission notice hears completed missions: it subscribes to the mission manager at once, or,
// when the manager is not there yet, looks for it every frame for up to 5 s; it unsubscribes when
// stopped or destroyed. The log lines carry the notice's own name.
//   listener_.Start(*this, "DailyMissionNotif", [this](const MissionEntry& m) { OnMissionDone(m); });
#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Routine.h"

namespace eng {
class Behaviour;
}

namespace taxi {

struct MissionEntry;

class MissionCompletedListener {
public:
    using Handler = std::function<void(const MissionEntry&)>;

    MissionCompletedListener() = default;
    MissionCompletedListener(const MissionCompletedListener&) = delete;
    MissionCompletedListener& operator=(const MissionCompletedListener&) = delete;
    ~MissionCompletedListener() { Stop(); }

    // owner runs the wait for a late manager (it ends with the owner).
    void Start(eng::Behaviour& owner, std::string logName, Handler onCompleted);
    void Stop();
    bool subscribed() const { return subscribed_; }

private:
    void Subscribe(bool retry);
    eng::Routine WaitForManager(eng::Behaviour& owner);

    std::string logName_;
    Handler handler_;
    eng::EventId id_ = 0;
    bool subscribed_ = false;
};

}  // namespace taxi
