/*
 * Draws the day's missions into the game record, counts game signals towards them and pays their
 * rewards. At the first frame a routine waits for the record and then calls CheckAndResetDaily,
 * which draws a new set on a later day or repairs the stored one. Signals end in UpdateProgress,
 * which completes missions; ClaimReward pays a completed one once. Changes to the record are
 * saved, and OnMissionsUpdated tells listeners to read the list again. The list belongs to the
 * record and handlers may change it, so references into it must not be relied on after an event.
 */
#include "game/daily/DailyMissionManager.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/LocalDate.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Rounding.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "game/daily/StoredDate.h"
#include "game/progress/GameManager.h"

namespace taxi {

namespace {

// Null until the game manager exists and has its record; callers check it each time instead of
// keeping the pointer.
DailyMissionData* missionData() {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->Data ? &gm->Data->dailyMissions : nullptr;
}

void save() {
    if (auto* gm = GameManager::Instance.get()) gm->SaveGame();
}

// The type can come as a plain number from a signal or from the stored record, so it may hold a
// value that is no known kind.
bool knownType(MissionType t) {
    const int v = static_cast<int>(t);
    return v >= 0 && v <= 3;
}

}  // namespace

std::vector<DailyMissionManager::MissionTemplate> DailyMissionManager::DefaultTemplates() {
    return {
        {MissionType::DeliverPassengers, "مسافرکشی", "{0} مسافر رو به مقصد برسون", {2, 3, 5, 7}, 100, 80},
        {MissionType::EscapePolice, "فرار از پلیس", "{0} بار از دست پلیس فرار کن", {1, 2, 3}, 150, 120},
        {MissionType::StealCar, "دزدیدن ماشین", "{0} ماشین بدزد", {1, 2, 3}, 120, 100},
        {MissionType::DriveDistance, "رانندگی", "{0} متر مسافت رانندگی کن", {500, 1000, 2000, 3000}, 80, 60},
    };
}

// With base 100 and four targets, the indices 0 to 3 pay 100, 133, 167 and 200: the last target
// pays double. The inner max keeps the divisor at 1 for a list of one target or none.
int32_t DailyMissionManager::RewardFor(int32_t base, int b, int count) {
    const float m = 1.0f + static_cast<float>(b) / static_cast<float>(std::max(count - 1, 1));
    return eng::roundHalfEven(static_cast<float>(base) * m);
}

// The index b must lie inside possibleTargets unless that list is empty, in which case the target
// is 0.
MissionEntry DailyMissionManager::MakeMission(const MissionTemplate& t, int b) {
    const int count = static_cast<int>(t.possibleTargets.size());
    MissionEntry e;
    e.type = t.type;
    e.title = t.title;
    e.targetValue = count > 0 ? t.possibleTargets[b] : 0;
    e.description = eng::format(t.description, e.targetValue);
    e.rewardCoins = RewardFor(t.rewardCoinsBase, b, count);
    e.rewardXP = RewardFor(t.rewardXPBase, b, count);
    return e;
}

void DailyMissionManager::onCreate() {
    if (Instance && Instance.get() != this) {
        // The second copy returns before touching Instance, and the checks in the other callbacks
        // keep it from acting while it still exists.
        world().destroy(&object());
        return;
    }
    Instance = this;
    object().setParent(nullptr);
    world().keepAcrossScenes(&object());
}

void DailyMissionManager::onEnable() {
    // A second copy must not subscribe, or each signal would be counted twice.
    if (Instance.get() != this) return;
    // The signals belong to the world, not to a scene: one subscription hears every scene.
    GameSignals& sig = GameSignals::of(world());
    subs_.add(sig.passengerDelivered, [this](int, int) { OnPassengerDelivered(); });
    subs_.add(sig.policeEscape, [this] { OnPoliceEscaped(); });
    subs_.add(sig.carStolen, [this](eng::SceneObject*) { OnCarStolen(); });
    subs_.add(sig.distanceDriven, [this](float m) { OnDistanceDriven(m); });
    subs_.add(sig.missionProgress, [this](int type, int amount) {
        // Numbers outside the known kinds are dropped here, before they reach the missions.
        if (knownType(static_cast<MissionType>(type))) UpdateProgress(static_cast<MissionType>(type), amount);
    });
}

void DailyMissionManager::onFirstFrame() {
    if (Instance.get() == this) startRoutine(WaitForGameManagerThenInit());
}

void DailyMissionManager::onDisable() { subs_.clear(); }

void DailyMissionManager::onDestroy() {
    subs_.clear();
    if (Instance.get() == this) Instance = nullptr;
}

// Waits up to three seconds of game time for the record. After that it goes on either way; without
// a record the check only raises OnMissionsUpdated.
eng::Routine DailyMissionManager::WaitForGameManagerThenInit() {
    float waited = 0.0f;
    while (waited < 3.0f && !missionData()) {
        co_await eng::NextFrame{};
        waited += time().deltaTime;
    }
    CheckAndResetDaily();
}

// Safe to call repeatedly on one day: a stored date of today or later leads only to a repair,
// which saves only if it changed something. The event is raised in every case, so listeners also
// refresh when nothing was drawn.
void DailyMissionManager::CheckAndResetDaily() {
    if (DailyMissionData* d = missionData()) {
        const eng::LocalDate today = eng::LocalClock::today();
        auto last = StoredDate::day(d->lastResetDate, "DailyMissions", "lastResetDate");
        // A clock set back keeps today's missions: drawing again would let the player farm them by
        // moving the date to and fro.
        if (!last || today > *last) {
            GenerateNewMissions(*d);
            d->lastResetDate = today.toString();
            save();
        } else if (RepairMissions(*d)) {
            save();
        }
    }
    OnMissionsUpdated.invoke();
}

// The result is used as an index into a list of count entries, so callers make sure that count is
// at least 1.
int DailyMissionManager::drawIndex(int count) { return random().range(0, count); }

void DailyMissionManager::GenerateNewMissions(DailyMissionData& d) {
    d.missions.clear();
    std::vector<const MissionTemplate*> pool;
    for (const auto& t : templates) pool.push_back(&t);
    // Shuffles the pool from the end: with four templates it draws among 4, then 3, then 2 places.
    // Taking the first entries afterwards gives different templates without having to draw again.
    for (int i = static_cast<int>(pool.size()) - 1; i >= 1; --i) std::swap(pool[i], pool[drawIndex(i + 1)]);
    const int taken = std::min<int>(3, static_cast<int>(pool.size()));
    for (int i = 0; i < taken; ++i) {
        const MissionTemplate& t = *pool[i];
        const int count = static_cast<int>(t.possibleTargets.size());
        d.missions.push_back(MakeMission(t, count > 0 ? drawIndex(count) : 0));
    }
    eng::log::info(eng::format("DailyMissions: Generated {0} new missions", taken));
}

// Returns true when the list changed, which tells the caller to save. Known missions keep their
// progress and claimed state, unlike in a fresh draw.
bool DailyMissionManager::RepairMissions(DailyMissionData& d) {
    const size_t before = d.missions.size();
    std::erase_if(d.missions, [](const MissionEntry& m) {
        if (knownType(m.type)) return false;
        eng::log::warning(eng::format("DailyMissions: dropped stored mission '{0}' of unknown type {1}",
                                      m.title, static_cast<int>(m.type)));
        return true;
    });
    // Fill up to today's three with kinds not yet present (the record may also have lost some).
    std::vector<const MissionTemplate*> unused;
    for (const auto& t : templates)
        if (std::none_of(d.missions.begin(), d.missions.end(),
                         [&](const MissionEntry& m) { return m.type == t.type; }))
            unused.push_back(&t);
    const size_t wanted = std::min<size_t>(3, templates.size());
    int drawn = 0;
    while (d.missions.size() < wanted && !unused.empty()) {
        const int pick = drawIndex(static_cast<int>(unused.size()));
        const MissionTemplate& t = *unused[pick];
        // Taking the pick out of the list keeps it from being drawn twice and lets the loop end
        // when the kinds run out. The template itself stays in templates, so t remains valid.
        unused.erase(unused.begin() + pick);
        const int count = static_cast<int>(t.possibleTargets.size());
        d.missions.push_back(MakeMission(t, count > 0 ? drawIndex(count) : 0));
        ++drawn;
    }
    if (drawn > 0)
        eng::log::warning(eng::format("DailyMissions: drew {0} missing missions for today", drawn));
    return drawn > 0 || d.missions.size() != before;
}

std::vector<MissionEntry>& DailyMissionManager::GetMissions() {
    if (DailyMissionData* d = missionData()) return d->missions;
    // Callers get a reference they can write to, so anything left there by an earlier caller is
    // cleared first.
    none_.clear();
    return none_;
}

int64_t DailyMissionManager::GetTimeUntilReset() const {
    return eng::LocalClock::now().secondsUntilMidnight();
}

void DailyMissionManager::OnPassengerDelivered() { UpdateProgress(MissionType::DeliverPassengers, 1); }
void DailyMissionManager::OnPoliceEscaped() { UpdateProgress(MissionType::EscapePolice, 1); }
void DailyMissionManager::OnCarStolen() { UpdateProgress(MissionType::StealCar, 1); }
void DailyMissionManager::OnDistanceDriven(float meters) {
    UpdateProgress(MissionType::DriveDistance, eng::roundHalfEven(meters));
}

// Adds the amount to each open mission of the type. At 1900 of 2000 metres, a further 250 reaches
// 2150: the stored value stops at 2000 and the mission is completed. Completed missions are
// skipped, so each completion is announced once.
void DailyMissionManager::UpdateProgress(MissionType type, int32_t amount) {
    DailyMissionData* d = missionData();
    if (!d) return;
    bool touched = false;
    for (size_t i = 0; i < d->missions.size(); ++i) {
        MissionEntry& m = d->missions[i];
        if (m.type != type || m.isCompleted) continue;
        touched = true;
        // The sum is made in 64 bits so that a large amount cannot overflow before it is clamped.
        const int64_t reached = static_cast<int64_t>(m.currentValue) + amount;
        m.currentValue = static_cast<int32_t>(std::clamp<int64_t>(reached, 0, m.targetValue));
        if (reached >= m.targetValue) {
            m.isCompleted = true;
            const MissionEntry done = m;  // handlers may change the list
            OnMissionCompleted.invoke(done);
            eng::log::info("Mission complete: " + done.title);
            // A handler may have replaced the record or shortened the list; the loop then stops
            // instead of indexing into data that has changed.
            if (missionData() != d || i >= d->missions.size()) break;
        }
    }
    // One update event and one save cover all missions changed by this call; a signal that matches
    // no open mission costs neither.
    if (touched) {
        OnMissionsUpdated.invoke();
        save();
    }
}

bool DailyMissionManager::ClaimReward(int index) {
    DailyMissionData* d = missionData();
    if (!d || index < 0 || index >= static_cast<int>(d->missions.size())) return false;
    MissionEntry& m = d->missions[index];
    if (!m.isCompleted || m.rewardClaimed) return false;
    // Marked before the payment, so a claim of the same mission made while the coins or XP are
    // being added is refused.
    m.rewardClaimed = true;
    // Copied out first, so the payment no longer depends on the list entry once the calls below
    // begin.
    const int32_t coins = m.rewardCoins, xp = m.rewardXP;
    GameManager* gm = GameManager::Instance.get();
    gm->AddCoins(coins);
    gm->AddXP(xp);
    save();
    OnMissionsUpdated.invoke();
    return true;
}

// True for an empty list as well, which includes the case of no game manager.
bool DailyMissionManager::AllClaimed() {
    for (const auto& m : GetMissions())
        if (!m.rewardClaimed) return false;
    return true;
}

void DailyMissionManager::DEBUG_ProgressRandomMission() {
    std::vector<int> open;
    auto& missions = GetMissions();
    for (int i = 0; i < static_cast<int>(missions.size()); ++i)
        if (!missions[i].isCompleted) open.push_back(i);
    if (open.empty()) {
        eng::log::info("DEBUG: همه ماموریتها کامل شدن!");
        return;
    }
    // The index, type and title are copied because UpdateProgress raises events whose handlers may
    // change the list.
    const int i = open[drawIndex(static_cast<int>(open.size()))];
    const MissionType type = missions[i].type;
    const std::string title = missions[i].title;
    // About a third of the target, at least 1: a target of 7 moves by 2, and a target of 2, whose
    // third rounds down to 0, moves by 1.
    const int32_t amount = std::max(1, missions[i].targetValue / 3);
    UpdateProgress(type, amount);
    // The list is fetched again and the index checked, since the earlier reference may no longer
    // fit.
    auto& after = GetMissions();
    if (i < static_cast<int>(after.size()))
        eng::log::info(eng::format("DEBUG: '{0}' پیشرفت +{1} → {2}/{3}", title, amount, after[i].currentValue,
                                   after[i].targetValue));
}

void DailyMissionManager::DEBUG_SkipToNextDay() {
    DailyMissionData* d = missionData();
    if (!d) return;
    // With yesterday as the stored date, the check below sees a later day and draws a new set,
    // replacing the current missions and their progress.
    d->lastResetDate = eng::LocalClock::today().addDays(-1).toString();
    eng::log::info("DEBUG: زمان رد شد - ماموریتهای جدید تولید میشوند");
    CheckAndResetDaily();
}

}  // namespace taxi
