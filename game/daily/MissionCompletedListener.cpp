// A notice's subscription to completed missions.
#include "game/daily/MissionCompletedListener.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Clock.h"
#include "game/daily/DailyMissionManager.h"

namespace taxi {

void MissionCompletedListener::Start(eng::Behaviour& owner, std::string logName, Handler onCompleted) {
    // Start may be called again: the earlier subscription goes first, because Subscribe overwrites
    // id_ and the old handler could then no longer be removed.
    Stop();
    logName_ = std::move(logName);
    handler_ = std::move(onCompleted);
    if (DailyMissionManager::Instance) {
        Subscribe(false);
    } else {
        eng::log::warning(logName_ + ": DailyMissionManager.Instance is null - will retry");
        owner.startRoutine(WaitForManager(owner));
    }
}

void MissionCompletedListener::Subscribe(bool retry) {
    auto* dm = DailyMissionManager::Instance.get();
    // The lambda holds this, so the listener must stay in place while subscribed. It reads
    // handler_ at each event, and Start therefore stores the handler before subscribing.
    id_ = dm->OnMissionCompleted.add([this](const MissionEntry& m) {
        if (handler_) handler_(m);
    });
    subscribed_ = true;
    eng::log::info(logName_ + (retry ? ": subscribed to OnMissionCompleted (retry)"
                                     : ": subscribed to OnMissionCompleted"));
}

eng::Routine MissionCompletedListener::WaitForManager(eng::Behaviour& owner) {
    float waited = 0.0f;
    // Each pass yields before it looks, so the first check comes a frame after Start. When 5 s
    // pass without a manager the routine simply ends, unsubscribed.
    while (waited < 5.0f) {
        co_await eng::NextFrame{};
        waited += owner.time().deltaTime;
        if (DailyMissionManager::Instance) {
            Subscribe(true);
            co_return;
        }
    }
}

void MissionCompletedListener::Stop() {
    // Without a live manager there is no list to leave. Clearing the flag makes a second Stop,
    // such as the destructor's, do nothing.
    if (auto* dm = DailyMissionManager::Instance.get(); dm && subscribed_) dm->OnMissionCompleted.remove(id_);
    subscribed_ = false;
}

}  // namespace taxi
