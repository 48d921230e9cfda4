// Sphere collider settings.
#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace eng {

void SphereCollider::setRadius(float r) {
    if (!std::isfinite(r)) return;
    radius_ = std::fabs(r);
    settingsChanged();
}

}  // namespace eng
