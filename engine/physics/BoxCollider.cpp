// Box collider settings.
#include "engine/physics/BoxCollider.h"

#include <cmath>

namespace eng {

void BoxCollider::setSize(const Vec3& s) {
    if (!s.isFinite()) return;
    size_ = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    settingsChanged();
}

}  // namespace eng
