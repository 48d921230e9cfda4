// The menu's leaderboard screen. Whenever it becomes visible it loads the top list and the
// player's own rank together, fills the scrolling list with one cloned row per entry and shows
// the own rank beneath; refresh reloads, close hides, and hiding cancels whatever still loads.
// Its texts are Persian, shaped for plain text elements.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Cancellation.h"
#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Button;
class SceneObject;
class Text;
}  // namespace eng

namespace taxi::Leaderboard {

class SimpleLeaderboardAPI;

class LeaderboardPanel : public eng::Behaviour {
public:
    // --- designer settings ---
    eng::Ref<SimpleLeaderboardAPI> api;  // unset: SimpleLeaderboardAPI::Instance
    eng::Ref<eng::SceneObject> rowsContainer;
    eng::Ref<eng::SceneObject> rowTemplate;  // a template object carrying a RankRowUI
    eng::Ref<eng::Text> myRankText;
    eng::Ref<eng::Text> statusText;
    eng::Ref<eng::Button> refreshButton;
    eng::Ref<eng::Button> closeButton;
    int topCount = 100;

    static constexpr const char* kLoading = "در حال بارگذاری...";
    static constexpr const char* kTopFailed = "خطا در دریافت لیدربرد";
    static constexpr const char* kMyRank = "رتبه شما: ";
    static constexpr const char* kScoreSeparator = "  |  امتیاز: ";
    static constexpr const char* kNoRank = "رتبه شما: ثبت نشده";
    static constexpr const char* kSubmitting = "در حال ارسال امتیاز...";
    static constexpr const char* kNewBest = "رکورد جدید ثبت شد!";
    static constexpr const char* kOlderHigher = "امتیاز قبلی شما بالاتر بود";
    static constexpr const char* kSubmitFailed = "خطا در ارسال امتیاز";

    void onEnable() override;
    void onDisable() override;

    void OpenPanel();
    void ClosePanel();
    void RefreshRequested();
    eng::Routine RefreshAsync(eng::CancellationToken ct);
    void SubmitAndRefresh(int64_t score, const std::string& playerName, int32_t level);
    void ClearRows();
    void SetStatus(const std::string& msg);
    // True while a reload has not finished (the loading indicator spins meanwhile).
    bool loading() const { return loading_ > 0; }

private:
    SimpleLeaderboardAPI* client() const;
    eng::Routine SubmitRoutine(int64_t score, std::string playerName, int32_t level,
                               eng::CancellationToken ct);
    std::optional<eng::CancellationSource> _cts;
    eng::EventId refreshClick_ = 0;
    eng::EventId closeClick_ = 0;
    int loading_ = 0;
};

}  // namespace taxi::Leaderboard
