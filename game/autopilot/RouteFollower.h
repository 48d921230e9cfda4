// Follows a polyline of lane points: where the car is along it, the point a look-ahead distance
// further on, how far is left, and how far off the next turn is. Pure arithmetic
// on the ground plane; the progress only moves forward, so a line that passes near itself is not
// cut short.
//   RouteFollower f(points); f.update(carPos); Vec3 aim = f.pointAhead(8.0f);
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace taxi {

class RouteFollower {
public:
    RouteFollower() = default;
    explicit RouteFollower(std::vector<eng::Vec3> points);

    bool empty() const { return points_.size() < 2; }
    const std::vector<eng::Vec3>& points() const { return points_; }
    // Moves the progress to the nearest point of the next few segments.
    void update(const eng::Vec3& p);
    // Distance from p to the line near the progress (metres, ground plane).
    float offset() const { return offset_; }
    // The point `ahead` metres beyond the progress along the line (the last point at most).
    eng::Vec3 pointAhead(float ahead) const;
    // Metres of line left after the progress.
    float remaining() const;
    // Metres from the progress to the first change of direction of at least `minAngle` degrees
    // (infinity when there is none within `range`).
    float distanceToTurn(float range, float minAngle) const;

private:
    std::vector<eng::Vec3> points_;
    int segment_ = 0;  // the progress lies on points_[segment_] .. points_[segment_ + 1]
    float t_ = 0.0f;   // metres along that segment
    float offset_ = 0.0f;
};

}  // namespace taxi
