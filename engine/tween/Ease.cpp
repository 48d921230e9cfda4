// Penner's easing equations, written for t in 0..1.
#include "engine/tween/Ease.h"

#include <cctype>
#include <cmath>
#include <string>

namespace eng {

namespace {

// Turns linear progress into eased progress and maps curves to and from their names. ease() clamps
// its input, then picks a formula by curve; the bounce curves are all built from outBounce(),
// mirrored or halved. parseEase() and easeName() both search kNames, so a curve missing there
// could be eased but neither parsed nor named.
constexpr float kPiF = 3.14159265358979323846f;
// Overshoot strength of the back curves: with this value InBack dips to about -0.1 and OutBack
// peaks at about 1.1.
constexpr float kBack = 1.70158f;

float outBounce(float t) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

struct Named {
    Ease curve;
    const char* name;
};
constexpr Named kNames[] = {
    {Ease::Linear, "linear"},
    {Ease::InQuad, "easeInQuad"},
    {Ease::OutQuad, "easeOutQuad"},
    {Ease::InOutQuad, "easeInOutQuad"},
    {Ease::InCubic, "easeInCubic"},
    {Ease::OutCubic, "easeOutCubic"},
    {Ease::InOutCubic, "easeInOutCubic"},
    {Ease::InQuart, "easeInQuart"},
    {Ease::OutQuart, "easeOutQuart"},
    {Ease::InOutQuart, "easeInOutQuart"},
    {Ease::InQuint, "easeInQuint"},
    {Ease::OutQuint, "easeOutQuint"},
    {Ease::InOutQuint, "easeInOutQuint"},
    {Ease::InSine, "easeInSine"},
    {Ease::OutSine, "easeOutSine"},
    {Ease::InOutSine, "easeInOutSine"},
    {Ease::InExpo, "easeInExpo"},
    {Ease::OutExpo, "easeOutExpo"},
    {Ease::InOutExpo, "easeInOutExpo"},
    {Ease::InCirc, "easeInCirc"},
    {Ease::OutCirc, "easeOutCirc"},
    {Ease::InOutCirc, "easeInOutCirc"},
    {Ease::InBack, "easeInBack"},
    {Ease::OutBack, "easeOutBack"},
    {Ease::InOutBack, "easeInOutBack"},
    {Ease::InElastic, "easeInElastic"},
    {Ease::OutElastic, "easeOutElastic"},
    {Ease::InOutElastic, "easeInOutElastic"},
    {Ease::InBounce, "easeInBounce"},
    {Ease::OutBounce, "easeOutBounce"},
    {Ease::InOutBounce, "easeInOutBounce"},
};

std::string lower(std::string_view s) {
    std::string r(s);
    // The cast matters: tolower is undefined for negative values other than EOF, and a plain char
    // may be negative.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

}  // namespace

// An Out curve is its In curve turned round, 1 - in(1 - t). InOut curves join their two halves at
// 0.5 when t = 0.5.
float ease(Ease curve, float t) {
    // Clamping keeps the square roots of the circ curves real and lets the end tests below compare
    // for equality.
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    switch (curve) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1.0f;
            // u runs from -1 to 0, so an even power is positive and is subtracted; the cubic and
            // quintic keep the sign of u and are added.
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            float u = t - 1.0f;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1.0f;
            return 1.0f + u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            float u = t - 1.0f;
            return 1.0f + 16.0f * u * u * u * u * u;
        }
        case Ease::InSine:
            return 1.0f - std::cos(t * kPiF * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPiF * 0.5f);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPiF * t) - 1.0f);
        case Ease::InExpo:
            // The power alone would start at 2^-10, about 0.001, so the zero end is returned
            // outright.
            return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t == 0.0f || t == 1.0f) return t;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20.0f * t - 10.0f)
                            : 0.5f * (2.0f - std::pow(2.0f, -20.0f * t + 10.0f));
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            // u falls from 1 to 0 over the second half: t = 0.75 gives u = 0.5 and a result of
            // about 0.933.
            float u = -2.0f * t + 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }
        case Ease::InBack:
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            // Each half is scaled by 0.5, which would halve the overshoot too; the larger factor
            // brings it back to about 0.1.
            const float c2 = kBack * 1.525f;
            if (t < 0.5f) {
                float u = 2.0f * t;
                return 0.5f * (u * u * ((c2 + 1.0f) * u - c2));
            }
            float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((c2 + 1.0f) * u + c2) + 2.0f);
        }
        case Ease::InElastic: {
            // Without this test the formula misses the start: at t = 0 it gives about -0.0005.
            if (t == 0.0f || t == 1.0f) return t;
            const float c4 = 2.0f * kPiF / 3.0f;
            return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c4);
        }
        case Ease::OutElastic: {
            if (t == 0.0f || t == 1.0f) return t;
            const float c4 = 2.0f * kPiF / 3.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * c4) + 1.0f;
        }
        case Ease::InOutElastic: {
            if (t == 0.0f || t == 1.0f) return t;
            const float c5 = 2.0f * kPiF / 4.5f;
            // At t = 0.5 the sine is -1 and both powers are 1, so both branches give 0.5.
            float s = std::sin((20.0f * t - 11.125f) * c5);
            return t < 0.5f ? -0.5f * std::pow(2.0f, 20.0f * t - 10.0f) * s
                            : 0.5f * std::pow(2.0f, -20.0f * t + 10.0f) * s + 1.0f;
        }
        case Ease::InBounce:
            // For t = 0.5 this is 1 - 0.765625 = 0.234375.
            return 1.0f - outBounce(1.0f - t);
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1.0f - outBounce(1.0f - 2.0f * t))
                            : 0.5f * (1.0f + outBounce(2.0f * t - 1.0f));
    }
    // Reached only for a value that is no enumerator, which then acts as linear.
    return t;
}

// Both sides are lowercased and lose one leading "ease", so "OutBack" and "easeOutBack" both
// compare as "outback". An unknown or empty name returns false and leaves out untouched.
bool parseEase(std::string_view name, Ease& out) {
    std::string n = lower(name);
    if (n.rfind("ease", 0) == 0 && n != "ease") n = n.substr(4);
    for (const Named& e : kNames) {
        std::string k = lower(e.name);
        if (k.rfind("ease", 0) == 0) k = k.substr(4);
        if (k == n) {
            out = e.curve;
            return true;
        }
    }
    return false;
}

// The view points at a string literal, so it stays valid for the whole run.
std::string_view easeName(Ease curve) {
    for (const Named& e : kNames)
        if (e.curve == curve) return e.name;
    return "linear";
}

}  // namespace eng
