// The coin balance label.
#include "game/menus/CoinDisplay.h"

#include "engine/core/Format.h"
#include "engine/ui/Text.h"
#include "game/progress/GameManager.h"

namespace taxi {

// Shows the current balance once, then redraws it on each coin change. Without a manager or its
// Data, the label is left alone and nothing is subscribed.
void CoinDisplay::onFirstFrame() {
    GameManager* gm = GameManager::Instance.get();
    if (!gm || !gm->Data) return;
    show(gm->Data->coins);
    _manager = gm;
    _handler = gm->OnCoinsChanged.add([this](int32_t balance) { show(balance); });
    _subscribed = true;
}

void CoinDisplay::onDestroy() {
    // The handler captures this, so it must not outlive the label.
    if (GameManager* gm = _manager.get(); gm && _subscribed) gm->OnCoinsChanged.remove(_handler);
    _subscribed = false;
}

void CoinDisplay::show(int balance) {
    if (eng::Text* t = coinText.get()) t->text = eng::formatN0(static_cast<int64_t>(balance));
}

}  // namespace taxi
