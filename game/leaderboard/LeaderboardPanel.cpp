/*
 * Shows the top players and the player's own rank, and submits scores, through coroutines bound to
 * the time the panel is enabled. Enabling makes a cancellation source, hooks the buttons and
 * starts a refresh; disabling cancels that source. Each routine takes a token, starts its
 * requests, waits for them, and leaves without touching the texts or rows if the token was
 * cancelled meanwhile. A submission that finishes asks for a refresh, so the list is fetched again
 * after it.
 */
#include "game/leaderboard/LeaderboardPanel.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/leaderboard/RankRowUI.h"
#include "game/leaderboard/SimpleLeaderboardAPI.h"

namespace taxi::Leaderboard {

// A client set on the panel goes before the shared instance; the result may be null, which both
// routines check.
SimpleLeaderboardAPI* LeaderboardPanel::client() const {
    if (auto* a = api.get()) return a;
    return SimpleLeaderboardAPI::Instance.get();
}

void LeaderboardPanel::onEnable() {
    // Must come before RefreshRequested, which does nothing without a source. Each enabling gets a
    // new one, as a cancelled source cannot serve again.
    _cts.emplace();
    if (auto* b = refreshButton.get()) refreshClick_ = b->onClick.add([this] { RefreshRequested(); });
    if (auto* b = closeButton.get()) closeClick_ = b->onClick.add([this] { ClosePanel(); });
    RefreshRequested();
}

void LeaderboardPanel::onDisable() {
    if (_cts) _cts->cancel();
    _cts.reset();
    // A cancelled refresh returns before its own decrement, so the count is cleared here for all
    // of them.
    loading_ = 0;
    if (auto* b = refreshButton.get()) b->onClick.remove(refreshClick_);
    if (auto* b = closeButton.get()) b->onClick.remove(closeClick_);
    refreshClick_ = closeClick_ = 0;
}

void LeaderboardPanel::OpenPanel() { object().setActive(true); }

void LeaderboardPanel::ClosePanel() { object().setActive(false); }

void LeaderboardPanel::RefreshRequested() {
    if (!_cts || !isActiveAndEnabled()) return;
    startRoutine(RefreshAsync(_cts->token()));
}

void LeaderboardPanel::SetStatus(const std::string& msg) {
    if (auto* t = statusText.get()) t->text = Fa::faConvert(msg);
}

void LeaderboardPanel::ClearRows() {
    eng::SceneObject* container = rowsContainer.get();
    if (!container) return;
    const auto& children = container->children();
    // Goes from the last child to the first, so the indexes still to visit stay valid if destroy
    // shortens the list.
    for (size_t i = children.size(); i-- > 0;) world().destroy(children[i]);
}

eng::Routine LeaderboardPanel::RefreshAsync(eng::CancellationToken ct) {
    SetStatus(kLoading);
    ClearRows();
    SimpleLeaderboardAPI* lb = client();
    if (!lb) {
        SetStatus(kTopFailed);
        if (auto* t = myRankText.get()) t->text = Fa::faConvert(kNoRank);
        co_return;
    }
    ++loading_;
    // Both requests are started before the wait, so they run side by side and the wait lasts as
    // long as the slower one.
    auto top = lb->GetTopPlayersAsync(topCount, ct);
    auto rank = lb->GetMyRankAsync(ct);
    // A named awaiter: GCC 12 destroys a temporary one with captures twice.
    eng::WaitUntil both{[top, rank] { return top.finished() && rank.finished(); }};
    co_await both;
    // Checked before the decrement: onDisable has already zeroed loading_, and a panel enabled
    // again may be counting a newer refresh.
    if (ct.isCancellationRequested()) co_return;
    --loading_;

    // An empty list is a success: the status is cleared and no rows appear. The rank below is
    // judged separately, so either can fail alone.
    if (top.hasValue() && top.value().ok && top.value().leaderboard) {
        SetStatus("");
        eng::SceneObject* container = rowsContainer.get();
        eng::SceneObject* tmpl = rowTemplate.get();
        if (container && tmpl) {
            for (const LeaderboardEntry& e : *top.value().leaderboard) {
                eng::SceneObject* row = world().instantiate(*tmpl, container);
                // Each copy is switched on itself, so the template can stay inactive.
                row->setActive(true);
                if (auto* ui = row->getComponent<RankRowUI>()) ui->Bind(e.rank, e.name, e.level, e.score);
            }
        }
    } else {
        SetStatus(kTopFailed);
    }
    if (auto* t = myRankText.get()) {
        if (rank.hasValue() && rank.value().ok)
            t->text = Fa::faConvert(std::string(kMyRank) + std::to_string(rank.value().rank) +
                                    kScoreSeparator + std::to_string(rank.value().score));
        else
            t->text = Fa::faConvert(kNoRank);
    }
}

void LeaderboardPanel::SubmitAndRefresh(int64_t score, const std::string& playerName, int32_t level) {
    if (!_cts || !isActiveAndEnabled()) return;
    startRoutine(SubmitRoutine(score, playerName, level, _cts->token()));
}

// playerName is taken by value because the coroutine outlives the call that started it; a
// reference could dangle after the first wait.
eng::Routine LeaderboardPanel::SubmitRoutine(int64_t score, std::string playerName, int32_t level,
                                             eng::CancellationToken ct) {
    SetStatus(kSubmitting);
    SimpleLeaderboardAPI* lb = client();
    if (!lb) {
        SetStatus(kSubmitFailed);
        co_return;
    }
    auto submit = lb->SubmitScoreAsync(score, playerName, level, ct);
    eng::WaitUntil done{[submit] { return submit.finished(); }};
    co_await done;
    // Comes before submit.value(), so the answer of a cancelled request is never read.
    if (ct.isCancellationRequested() || submit.cancelled()) co_return;
    const SubmitResponse& r = submit.value();
    SetStatus(!r.ok ? kSubmitFailed : r.updated ? kNewBest : kOlderHigher);
    RefreshRequested();
}

}  // namespace taxi::Leaderboard
