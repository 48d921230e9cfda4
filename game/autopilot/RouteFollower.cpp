// Progress along a lane polyline.
#include "game/autopilot/RouteFollower.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/MathUtil.h"
#include "game/autopilot/Ground.h"

namespace taxi {

using autopilot::flat;
using eng::Vec3;

namespace {

// How far along the line ahead of the progress the nearest point is searched: enough for the
// corner points of a junction, too little for a later pass by the same place.
constexpr float kSearchAhead = 20.0f;

}  // namespace

RouteFollower::RouteFollower(std::vector<Vec3> points) : points_(std::move(points)) {
    for (Vec3& p : points_) p = flat(p);
}

void RouteFollower::update(const Vec3& pos) {
    if (empty()) return;
    const Vec3 p = flat(pos);
    float best = std::numeric_limits<float>::infinity();
    const int last = static_cast<int>(points_.size()) - 2;
    float ahead = -t_;  // line from the progress to the start of segment i
    const int from = segment_;
    for (int i = from; i <= last && ahead <= kSearchAhead; ++i) {
        const Vec3 a = points_[static_cast<size_t>(i)], ab = points_[static_cast<size_t>(i) + 1] - a;
        const float len = ab.length();
        ahead += len;
        const float t = len > 0.0f ? std::clamp(Vec3::dot(p - a, ab) / len, 0.0f, len) : 0.0f;
        // Never back along the current segment.
        const float tt = i == from ? std::max(t, t_) : t;
        const float d = Vec3::distance(p, len > 0.0f ? a + ab * (tt / len) : a);
        if (d < best - 0.01f) {
            best = d;
            segment_ = i;
            t_ = tt;
        }
    }
    offset_ = best;
}

Vec3 RouteFollower::pointAhead(float ahead) const {
    if (empty()) return points_.empty() ? Vec3::zero() : points_.front();
    int i = segment_;
    float t = t_ + ahead;
    while (i + 1 < static_cast<int>(points_.size())) {
        const Vec3 a = points_[static_cast<size_t>(i)], b = points_[static_cast<size_t>(i) + 1];
        const float len = Vec3::distance(a, b);
        if (t <= len) return len > 0.0f ? a + (b - a) * (t / len) : a;
        t -= len;
        ++i;
    }
    return points_.back();
}

float RouteFollower::remaining() const {
    if (empty()) return 0.0f;
    float r = -t_;
    for (size_t i = static_cast<size_t>(segment_); i + 1 < points_.size(); ++i)
        r += Vec3::distance(points_[i], points_[i + 1]);
    return std::max(r, 0.0f);
}

float RouteFollower::distanceToTurn(float range, float minAngle) const {
    if (empty()) return std::numeric_limits<float>::infinity();
    float dist =
        Vec3::distance(points_[static_cast<size_t>(segment_)], points_[static_cast<size_t>(segment_) + 1]) -
        t_;
    for (size_t i = static_cast<size_t>(segment_) + 1; i + 1 < points_.size() && dist <= range; ++i) {
        const Vec3 in = points_[i] - points_[i - 1], out = points_[i + 1] - points_[i];
        if (in.sqrLength() > 1e-6f && out.sqrLength() > 1e-6f && eng::angleBetween(in, out) >= minAngle)
            return dist;
        dist += out.length();
    }
    return std::numeric_limits<float>::infinity();
}

}  // namespace taxi
