// Developer keys for the daily missions in the city, installed only with TAXI_DAILY_DEBUG=1:
// F7 moves a random open mission on, F8 skips to the next day's draw.
#pragma once

#include "engine/scene/Behaviour.h"

namespace taxi {

class DailyDeveloperKeys : public eng::Behaviour {
public:
    void onFrame() override;
};

}  // namespace taxi
