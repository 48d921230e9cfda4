// Vectors, quaternions, colours, rectangles and 4x4 matrices in single precision.
// Conventions: +Y up; in an object's frame +X right, +Z forward; a positive yaw turns +Z toward +X.
// Angles in the public functions are degrees.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/PortableMath.h"

namespace eng {

// Provides small value types for geometry, colour and transforms, with the short operations inline
// and the longer ones only declared. Quat builds on Vec3 for its axes and for rotating vectors,
// and Mat4 combines a Vec3 position, a Quat and a Vec3 scale into one transform. Default
// construction gives zero vectors, an empty rectangle, opaque black, and identity for Quat and
// Mat4. Operations return new values, except the compound assignments and the accessors that
// return references. Degenerate vectors and quaternions are mostly caught by small thresholds that
// return zero or identity.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
// Vec2 and Vec3 normalized() treat lengths up to this value as zero.
constexpr float kEpsilon = 1e-5f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison of the components, with no tolerance; values that took different routes
    // through arithmetic may differ in the last bit.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrLength() const { return x * x + y * y; }
    // Returns the zero vector for lengths up to 1e-5, and also for a NaN length because the
    // comparison is then false. Callers that need a direction must check for zero.
    Vec2 normalized() const {
        float l = length();
        return l > kEpsilon ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
};
// Lets the scalar stand on the left as well.
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(const Vec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    // No range check: 0 is x, 1 is y, and any other index reads z.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    // The result has length 1 or is exactly zero, never something between apart from rounding;
    // lookRotation() and fromToRotation() depend on this to detect a missing direction.
    Vec3 normalized() const {
        float l = length();
        return l > kEpsilon ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }

    static constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the operands sets the sign: cross(right, up) is forward and cross(up, forward)
    // is right, while swapping them negates the result.
    static constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
    static constexpr Vec3 scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // t outside 0..1 extrapolates along the line: t = 2 lands as far beyond b as b is from a.
    static constexpr Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
    static Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return a + (b - a) * t;
    }
    // onNormal need not be unit length, because the division by its squared length cancels the
    // scale. For v = (3, 4, 0) and onNormal = (0, 2, 0), d is 4 and the dot product 8, so the
    // result is (0, 4, 0). A nearly zero onNormal gives zero.
    static Vec3 project(const Vec3& v, const Vec3& onNormal) {
        float d = dot(onNormal, onNormal);
        return d < 1e-12f ? Vec3{} : onNormal * (dot(v, onNormal) / d);
    }
    // Removes the part along the normal, so (3, 4, 0) with the normal (0, 2, 0) leaves (3, 0, 0).
    // With a nearly zero normal v comes back unchanged.
    static Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) { return v - project(v, planeNormal); }
    // Unsigned angle in degrees, 0..180.
    static float angle(const Vec3& a, const Vec3& b) {
        // The product of both lengths from a single square root; the inputs need not be
        // normalised.
        float d = std::sqrt(a.sqrLength() * b.sqrLength());
        if (d < 1e-15f) return 0.0f;
        float c = dot(a, b) / d;
        // Rounding can carry the cosine of parallel vectors just past 1, and portable::acos
        // returns NaN there.
        c = c < -1 ? -1 : (c > 1 ? 1 : c);
        return portable::acos(c) * kRad2Deg;
    }
    // Signed angle from a to b about axis, degrees -180..180.
    static float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
        float u = angle(a, b);
        // The axis only decides the sign. From forward to right about up the cross product is +Y,
        // which gives +90. A zero dot product counts as positive, so exactly opposite vectors give
        // +180.
        float s = dot(axis, cross(a, b)) < 0 ? -1.0f : 1.0f;
        return u * s;
    }
    static Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
        Vec3 d = target - current;
        float l = d.length();
        // Returning target itself avoids overshoot and rounding drift: steps of 4 from 0 to 10 go
        // 4, 8, 10. The second test prevents a division by zero when maxDelta is negative and the
        // points coincide; otherwise a negative maxDelta moves away from the target.
        if (l <= maxDelta || l < 1e-12f) return target;
        return current + d / l * maxDelta;
    }
    // Compares squares, so vectors within the limit need no square root and return untouched. (3,
    // 4, 0) limited to 2 is scaled by 2 / 5 to (1.2, 1.6, 0). maxLength should not be negative,
    // since its square hides the sign.
    static Vec3 clampMagnitude(const Vec3& v, float maxLength) {
        float l2 = v.sqrLength();
        if (l2 > maxLength * maxLength && l2 > 0) return v * (maxLength / std::sqrt(l2));
        return v;
    }
    // Works per component, so the result may equal neither input. fmin and fmax return the other
    // operand when one is NaN.
    static Vec3 min(const Vec3& a, const Vec3& b) {
        return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
    }
    static Vec3 max(const Vec3& a, const Vec3& b) {
        return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
    }
};
constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }

// w starts at 0, so a point meant for a Mat4 has to set w = 1 to receive the translation.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vec4&) const = default;
};

// Unit quaternion (x, y, z, w), Hamilton product; rotates points as q * v * q^-1.
struct Quat {
    // w starts at 1, so a default Quat is the identity rotation and not an all-zero value.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Compares components, so q and -q are unequal although they rotate alike; angle() treats them
    // as the same.
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // Stores the half angle, since the rotation formula applies the quaternion twice. 90 degrees
    // about up gives about (0, 0.707, 0, 0.707). The axis may have any length but must not be
    // nearly zero, because then only w = cos(h) remains and the result is not unit length.
    static Quat angleAxis(float degrees, const Vec3& axis) {
        Vec3 n = axis.normalized();
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Rotation by z degrees about Z, then x about X, then y about Y (yaw last).
    static Quat euler(float xDeg, float yDeg, float zDeg) {
        // Products apply from right to left, so the Z turn on the right acts first. eulerAngles()
        // is derived for exactly this order, and the two must change together.
        return angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) *
               angleAxis(zDeg, Vec3::forward());
    }
    static Quat euler(const Vec3& e) { return euler(e.x, e.y, e.z); }
    // Euler angles in degrees, each in [0, 360), matching euler().
    Vec3 eulerAngles() const;
    // Rotation whose +Z looks along forward and whose +Y is as close to up as possible.
    static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());
    static Quat fromToRotation(const Vec3& from, const Vec3& to);
    static Quat slerp(const Quat& a, const Quat& b, float t);
    static Quat lerp(const Quat& a, const Quat& b, float t);
    static Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
    static float angle(const Quat& a, const Quat& b);
    // For unit quaternions this is the cosine of half the angle between the rotations; a negative
    // value means that one of them should be negated to take the shorter way.
    static constexpr float dot(const Quat& a, const Quat& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Equals the inverse only for unit quaternions, but needs no division.
    constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
    // Divides by the squared length, so it also holds for quaternions that are not unit length:
    // (0, 0, 0, 2) gives w = 2 / 4 = 0.5, and the product is 1.
    Quat inverse() const {
        float n = x * x + y * y + z * z + w * w;
        if (n < 1e-20f) return identity();
        return {-x / n, -y / n, -z / n, w / n};
    }
    // A quaternion of practically zero length has no direction to keep and becomes identity.
    Quat normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        if (n < 1e-20f) return identity();
        return {x / n, y / n, z / n, w / n};
    }
    // a * b rotates by b first, then by a. The result is not renormalised, so long chains of
    // products drift from unit length unless normalized() is called.
    constexpr Quat operator*(const Quat& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Vec3 operator*(const Vec3& v) const {
        // v' = v + 2w (u x v) + 2 u x (u x v)
        Vec3 u{x, y, z};
        // Holding the factor 2 in t saves a second scaling. For 90 degrees about up and v = (0, 0,
        // 1), t is about (1.414, 0, 0), t * w adds (1, 0, 0) and the last cross product adds (0,
        // 0, -1), giving (1, 0, 0). Assumes a unit quaternion.
        Vec3 t = Vec3::cross(u, v) * 2.0f;
        return v + t * w + Vec3::cross(u, t);
    }
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Alpha is scaled along with the colour, and nothing is clamped to 0..1; the same holds for
    // operator+, where two opaque colours add up to an alpha of 2.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    static Color lerp(const Color& x, const Color& y, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    // Maps 0..255 linearly to 0..1, so 255 is exactly 1 and 128 about 0.502; no gamma conversion
    // takes place.
    static constexpr Color rgb8(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
};

// Axis-aligned rectangle: x, y of the lower-left corner, width, height.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect&) const = default;
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // All four edges are inclusive, so a point on the border shared by two adjacent rectangles
    // lies in both. A negative width or height contains nothing.
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
};

// Column-major 4x4 matrix (m[col*4 + row]), as OpenGL expects.
struct Mat4 {
    // Starts as identity. Elements 12 to 14 hold the translation, and orthographic() and a failed
    // inverse() rely on this default.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 identity() { return {}; }
    // r must be unit length, or the rotation columns come out distorted.
    static Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s);
    static Mat4 translation(const Vec3& t);
    // Perspective projection for a view looking along +Z (the camera's forward), clip depth -1..1.
    static Mat4 perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(const Vec4& v) const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;
    Mat4 inverse() const;
    // Swaps the usual row, column order into column-major storage: at(0, 3) is m[12], the X
    // translation. Indices are not checked.
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
};

}  // namespace eng
