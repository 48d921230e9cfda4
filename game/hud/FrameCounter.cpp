// Frame number and time.
#include "game/hud/FrameCounter.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/World.h"
#include "engine/ui/Text.h"

namespace taxi {

std::string FrameCounter::Line(long long frame, float avg) {
    char buf[96];
    const float fps = avg > 1e-6f ? 1.0f / avg : 0.0f;
    std::snprintf(buf, sizeof buf, "frame %lld  %.1f ms  %.0f fps", frame, avg * 1000.0f, std::round(fps));
    return buf;
}

void FrameCounter::onFrame() {
    // Real frame time: a paused game still shows how fast it draws.
    sum_ += time().unscaledDeltaTime;
    ++count_;
    if (sum_ >= 0.5f || average_ == 0.0f) {
        average_ = sum_ / static_cast<float>(count_);
        sum_ = 0.0f;
        count_ = 0;
    }
    if (eng::Text* t = text.get()) t->text = Line(static_cast<long long>(time().frameCount), average_);
}

}  // namespace taxi
