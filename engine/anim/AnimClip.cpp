// Clip poses and their blending.
#include "engine/anim/AnimClip.h"

#include "engine/anim/Animator.h"

namespace eng {

// Finds the part or appends it at rest. The reference holds only until another new name is added,
// since growing the vector moves its entries.
PartPose& ClipPose::at(std::string_view part) {
    for (auto& [n, p] : parts_)
        if (n == part) return p;
    parts_.emplace_back(std::string(part), PartPose{});
    return parts_.back().second;
}

void ClipPose::rotate(std::string_view part, const Quat& q) {
    PartPose& p = at(part);
    // Normalised here because blending slerps these values and applyPose multiplies them onto the
    // rest rotation.
    p.rotation = q.normalized();
    p.hasRotation = true;
}

void ClipPose::offset(std::string_view part, const Vec3& d) {
    PartPose& p = at(part);
    p.offset = d;
    p.hasOffset = true;
}

const PartPose* ClipPose::find(std::string_view part) const {
    for (auto& [n, p] : parts_)
        if (n == part) return &p;
    return nullptr;
}

ClipPose ClipPose::blend(const ClipPose& a, const ClipPose& b, float t) {
    // Out-of-range weights are clamped, so a late frame cannot push a pose beyond b.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    ClipPose out;
    static const PartPose rest;
    auto mix = [&](const std::string& name, const PartPose& pa, const PartPose& pb) {
        PartPose& o = out.at(name);
        o.rotation = Quat::slerp(pa.rotation, pb.rotation, t);
        o.offset = Vec3::lerp(pa.offset, pb.offset, t);
        o.hasRotation = pa.hasRotation || pb.hasRotation;
        o.hasOffset = pa.hasOffset || pb.hasOffset;
    };
    for (auto& [n, pa] : a.parts_) {
        const PartPose* pb = b.find(n);
        mix(n, pa, pb ? *pb : rest);
    }
    // The first loop covered every part of a, so only parts found in b alone remain, blended from
    // rest.
    for (auto& [n, pb] : b.parts_)
        if (!a.find(n)) mix(n, rest, pb);
    return out;
}

float ClipContext::param(std::string_view name) const {
    // Checking for the parameter first keeps an absent one from logging a warning through
    // getFloat.
    return animator && animator->hasParameter(name) ? animator->getFloat(name) : 0.0f;
}

}  // namespace eng
