/*
 * Turns delivery signals and application quit into score submissions to the leaderboard client.
 * Each trigger ends in Report(), which reads the score fresh from the game record, so a delayed or
 * repeated trigger sends the newest total. The in-flight and again flags keep submissions one
 * after another, and the completion callback starts the follow-up.
 */
#include "game/leaderboard/LeaderboardScoreReporter.h"

#include "engine/core/Log.h"
#include "game/common/Fa.h"
#include "game/leaderboard/SimpleLeaderboardAPI.h"
#include "game/progress/GameManager.h"

namespace taxi::Leaderboard {

void LeaderboardScoreReporter::onEnable() {
    subs_.add(GameSignals::of(world()).passengerDelivered,
              [this](int, int) { startRoutine(ReportAfterDelivery()); });
}

void LeaderboardScoreReporter::onDisable() { subs_.clear(); }

eng::Routine LeaderboardScoreReporter::ReportAfterDelivery() {
    // The fare reaches the record in the same moment as the signal; read it a frame later.
    co_await eng::NextFrame{};
    Report();
}

void LeaderboardScoreReporter::onAppQuit() { Report(); }

// Length is counted in UTF-32 code points, so a Persian letter counts once and the cut cannot
// split its UTF-8 bytes. Two tabs become two spaces, and a name of spaces alone gives "Player".
std::string LeaderboardScoreReporter::SubmittableName(const std::string& name) {
    std::u32string s = Fa::toUtf32(name);
    for (char32_t& c : s)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) c = U' ';
    if (s.size() > 32) s.resize(32);
    std::string out = Fa::toUtf8(s);
    return out.find_first_not_of(' ') == std::string::npos ? "Player" : out;
}

void LeaderboardScoreReporter::Report() {
    SimpleLeaderboardAPI* api = SimpleLeaderboardAPI::Instance.get();
    const GameManager* gm = GameManager::Instance.get();
    if (!api || !gm || !gm->Data) return;
    const int64_t score = gm->Data->totalCoinsEarned;
    if (score <= 0 || score == lastAccepted_) return;
    if (inFlight_) {
        // With 500 in flight, deliveries raising the total to 650 and then 700 set this one flag,
        // and a single follow-up sends 700.
        again_ = true;
        return;
    }
    inFlight_ = true;
    auto r = api->SubmitScoreAsync(score, SubmittableName(gm->Data->playerName), gm->Data->playerLevel);
    // The answer may come after this component is gone, so the callback goes through a Ref and not
    // a captured this.
    eng::Ref<LeaderboardScoreReporter> self(this);
    r.then([self, score](const eng::Async<SubmitResponse>& done) {
        LeaderboardScoreReporter* me = self.get();
        if (!me) return;
        me->inFlight_ = false;
        if (done.hasValue() && done.value().ok)
            me->lastAccepted_ = score;
        else if (done.hasValue())
            eng::log::warning("LeaderboardScoreReporter: score not sent (" + done.value().error + ")");
        // The flag is cleared before the call, and inFlight_ is already false, so Report() can
        // start a new submission.
        if (me->again_) {
            me->again_ = false;
            me->Report();
        }
    });
}

}  // namespace taxi::Leaderboard
