// Procedural poses of simple figures.
#include "engine/anim/FigureClips.h"

#include <algorithm>
#include <cmath>

namespace eng::FigureClips {
namespace {
// Negative pitch swings a hanging limb forward.
void limbs(ClipPose& p, float legSwing, float armSwing, float phase) {
    // Phase counts cycles, not radians. At phase 0.25 s is 1, so walk's 30 and 20 give LegL -30,
    // LegR 30, ArmL 20 and ArmR -20: each arm swings against the leg on its own side.
    float s = std::sin(phase * 2 * kPi);
    p.rotate("LegL", Vec3{-legSwing * s, 0, 0});
    p.rotate("LegR", Vec3{legSwing * s, 0, 0});
    p.rotate("ArmL", Vec3{armSwing * s, 0, 0});
    p.rotate("ArmR", Vec3{-armSwing * s, 0, 0});
}
}  // namespace

// The clip is built on the first call and the same one is returned afterwards, so the pose
// function keeps no state and works from the context's time alone.
ClipRef idle() {
    static ClipRef c = makeClip("Idle", 3.0f, true, [](ClipPose& p, const ClipContext& t) {
        p.offset("Body", {0, 0.01f * std::sin(t.normalizedTime * 2 * kPi), 0});
    });
    return c;
}

ClipRef walk() {
    static ClipRef c = makeClip("Walk", 1.0f, true, [](ClipPose& p, const ClipContext& t) {
        limbs(p, 30.0f, 20.0f, t.normalizedTime);
        // The absolute value gives two lifts per cycle, one for each step.
        p.offset("Body", {0, 0.03f * std::fabs(std::sin(t.normalizedTime * 2 * kPi)), 0});
    });
    return c;
}

ClipRef run() {
    static ClipRef c = makeClip("Run", 1.0f, true, [](ClipPose& p, const ClipContext& t) {
        float phase = t.normalizedTime * 1.6f;  // quicker steps than walking
        limbs(p, 50.0f, 45.0f, phase);
        p.rotate("Body", Vec3{10, 0, 0});
        p.offset("Body", {0, 0.06f * std::fabs(std::sin(phase * 2 * kPi)), 0});
    });
    return c;
}

ClipRef sit() {
    static ClipRef c = makeClip("Sit", 1.0f, true, [](ClipPose& p, const ClipContext&) {
        p.rotate("LegL", Vec3{-90, 0, 0});
        p.rotate("LegR", Vec3{-90, 0, 0});
        p.offset("Body", {0, -0.45f, 0});
    });
    return c;
}

ClipRef drive() {
    static ClipRef c = makeClip("Drive", 1.0f, true, [](ClipPose& p, const ClipContext&) {
        p.rotate("LegL", Vec3{-80, 0, 0});
        p.rotate("LegR", Vec3{-80, 0, 0});
        p.rotate("ArmL", Vec3{-65, 0, 8});
        p.rotate("ArmR", Vec3{-65, 0, -8});
        p.offset("Body", {0, -0.45f, 0});
    });
    return c;
}

ClipRef hit() {
    static ClipRef c = makeClip("Hit", 0.4f, false, [](ClipPose& p, const ClipContext& t) {
        // Half a sine wave: k rises to 1 at mid-clip and returns to about 0, so the flinch ends
        // where it began. Without the cap, times just past 1 would bend the figure the other way.
        float k = std::sin(std::min(t.normalizedTime, 1.0f) * kPi);
        p.rotate("Body", Vec3{-15 * k, 0, 0});
        p.rotate("Head", Vec3{-20 * k, 0, 0});
        p.rotate("ArmL", Vec3{-30 * k, 0, 20 * k});
        p.rotate("ArmR", Vec3{-30 * k, 0, -20 * k});
    });
    return c;
}

ClipRef die() {
    static ClipRef c = makeClip("Die", 0.8f, false, [](ClipPose& p, const ClipContext& t) {
        // The cap holds the final pose after the end. At half time the squared k is 0.25, so the
        // body has pitched -22.5 of its -90.
        float k = std::min(t.normalizedTime, 1.0f);
        k = k * k;  // falls faster as it goes
        p.rotate("Body", Vec3{-90 * k, 0, 0});
        p.offset("Body", {0, -0.8f * k, -0.3f * k});
        p.rotate("ArmL", Vec3{0, 0, 60 * k});
        p.rotate("ArmR", Vec3{0, 0, -60 * k});
    });
    return c;
}

// Poses the arms alone, so on a higher layer the legs and body keep the movement from below.
ClipRef aim() {
    static ClipRef c = makeClip("Aim", 1.0f, true, [](ClipPose& p, const ClipContext&) {
        p.rotate("ArmR", Vec3{-90, 0, 0});
        p.rotate("ArmL", Vec3{-70, 0, -25});
    });
    return c;
}

}  // namespace eng::FigureClips
