// Procedural animation clips: a clip is a function of time that poses named parts of a figure
// (child objects found by name), as rotations and offsets relative to each part's rest pose.
//   AnimClip walk{"Walk", 1.0f, true, [](ClipPose& p, const ClipContext& c) {
//       float s = std::sin(c.normalizedTime * 2 * kPi) * 30;
//       p.rotate("LegL", Quat::euler(s, 0, 0));
//       p.rotate("LegR", Quat::euler(-s, 0, 0));
//   }};
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Animator;

// Pose of one part relative to its rest pose.
struct PartPose {
    Quat rotation{};  // applied after the rest rotation (local frame)
    Vec3 offset{};    // added to the rest position (parent frame)
    bool hasRotation = false;
    bool hasOffset = false;
};

// The parts a clip (or a blend of clips) poses this frame.
class ClipPose {
public:
    void rotate(std::string_view part, const Quat& q);
    // Euler angles in degrees (x pitch, y yaw, z roll).
    void rotate(std::string_view part, const Vec3& eulerDeg) { rotate(part, Quat::euler(eulerDeg)); }
    void offset(std::string_view part, const Vec3& d);
    const PartPose* find(std::string_view part) const;
    PartPose& at(std::string_view part);
    const std::vector<std::pair<std::string, PartPose>>& parts() const { return parts_; }
    bool empty() const { return parts_.empty(); }
    void clear() { parts_.clear(); }
    // a toward b by t (parts missing on one side count as rest).
    static ClipPose blend(const ClipPose& a, const ClipPose& b, float t);

private:
    std::vector<std::pair<std::string, PartPose>> parts_;
};

struct ClipContext {
    float time = 0;            // seconds in the state, scaled by the state's speed
    float normalizedTime = 0;  // time / clip length (keeps counting past 1 for looping clips)
    const Animator* animator = nullptr;
    // A float parameter of the animator (0 when absent), for clips that follow e.g. "Speed".
    float param(std::string_view name) const;
};

using ClipFunction = std::function<void(ClipPose&, const ClipContext&)>;

struct AnimClip {
    std::string name;
    float length = 1.0f;  // seconds of one cycle
    bool loop = true;
    ClipFunction pose;
};

using ClipRef = std::shared_ptr<const AnimClip>;
inline ClipRef makeClip(std::string name, float length, bool loop, ClipFunction f) {
    return std::make_shared<const AnimClip>(AnimClip{std::move(name), length, loop, std::move(f)});
}

}  // namespace eng
