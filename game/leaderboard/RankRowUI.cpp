/*
 * Writes one leaderboard entry into the row's text elements, passing each value through
 * Fa::faConvert and skipping elements that are not set. Binding again replaces the earlier texts,
 * so a row can be reused.
 */
#include "game/leaderboard/RankRowUI.h"

#include "engine/core/Format.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"

namespace taxi::Leaderboard {

void RankRowUI::Bind(int32_t rank, const std::string& playerName, int32_t level, int64_t score) {
    if (auto* t = rankText.get()) t->text = Fa::faConvert(std::to_string(rank));
    if (auto* t = nameText.get()) t->text = Fa::faConvert(playerName);
    if (auto* t = levelText.get()) t->text = Fa::faConvert("Lv." + std::to_string(level));
    if (auto* t = scoreText.get()) t->text = Fa::faConvert(eng::formatN0(score));
}

}  // namespace taxi::Leaderboard
