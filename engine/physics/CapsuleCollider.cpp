// Capsule collider settings.
#include "engine/physics/CapsuleCollider.h"

#include <cmath>

namespace eng {

// Stores cleaned capsule settings and requests a rebuild after each accepted change; non-finite
// sizes keep the old value.
void CapsuleCollider::setRadius(float r) {
    if (!std::isfinite(r)) return;
    radius_ = std::fabs(r);
    settingsChanged();
}

void CapsuleCollider::setHeight(float h) {
    if (!std::isfinite(h)) return;
    height_ = std::fabs(h);
    settingsChanged();
}

void CapsuleCollider::setDirection(int axis) {
    // An axis outside 0 to 2 becomes 1 (Y).
    direction_ = axis < 0 || axis > 2 ? 1 : axis;
    settingsChanged();
}

}  // namespace eng
