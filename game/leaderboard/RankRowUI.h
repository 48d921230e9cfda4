// One row of the leaderboard list: rank, name (shaped Persian), "Lv." level and the score with
// thousands separators. Any of the texts may be left unset.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Text;
}

namespace taxi::Leaderboard {

class RankRowUI : public eng::Behaviour {
public:
    eng::Ref<eng::Text> rankText;
    eng::Ref<eng::Text> nameText;
    eng::Ref<eng::Text> levelText;
    eng::Ref<eng::Text> scoreText;

    void Bind(int32_t rank, const std::string& playerName, int32_t level, int64_t score);
};

}  // namespace taxi::Leaderboard
