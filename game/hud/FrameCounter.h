// The frame counter of the debug overlay: frame number, frame time (averaged over the last half
// second) and frames per second in a corner, so testers can quote them.
#pragma once

#include <string>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {
class Text;
}

namespace taxi {

class FrameCounter : public eng::Behaviour {
public:
    eng::Ref<eng::Text> text;

    // "frame 1234  16.7 ms  60 fps" for a frame number and an average frame time in seconds.
    static std::string Line(long long frame, float averageSeconds);

    void onFrame() override;

private:
    float sum_ = 0.0f;
    int count_ = 0;
    float average_ = 0.0f;
};

}  // namespace taxi
