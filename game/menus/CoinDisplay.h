// Keeps a text element showing the coin balance, with thousands separators, in step with the
// game manager's coin changes.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Text;
}

namespace taxi {

class GameManager;

class CoinDisplay : public eng::Behaviour {
public:
    eng::Ref<eng::Text> coinText;

    void onFirstFrame() override;
    void onDestroy() override;

private:
    void show(int balance);
    eng::Ref<GameManager> _manager;
    eng::EventId _handler{};
    bool _subscribed = false;
};

}  // namespace taxi
