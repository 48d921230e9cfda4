// Quaternion and matrix operations that are too long to inline.
#include "engine/core/Math.h"

#include <algorithm>

#include "engine/core/PortableMath.h"

namespace eng {

// Converts between quaternions, Euler angles and basis vectors, blends rotations, and builds,
// multiplies and inverts 4x4 matrices. The blends end by normalising, so rounding does not build
// up in their results. rotateTowards() turns a limit in degrees into a fraction through angle()
// and passes it to slerp(), which in turn hands nearly equal inputs to lerp(). trs() expects a
// quaternion that is already unit length, since it does not normalise. Zero directions and
// singular matrices yield identity instead of dividing by zero.
Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): q = Ry * Rx * Rz.
    Quat q = normalized();
    // For Ry * Rx * Rz this matrix term depends on the pitch alone, so it is solved first: a pure
    // 30 degree pitch gives 2 * cos 15 * sin 15 = 0.5.
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the value just past 1, where portable::asin returns NaN.
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    // Near a pitch of +-90 degrees yaw and roll turn about the same line, so only their
    // combination can be recovered. It all goes into yaw and roll is set to 0: euler(90, 50, 20)
    // comes back as about (90, 30, 0), which is the same rotation.
    if (std::fabs(sinX) > 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        ey = portable::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) *
             kRad2Deg;
        ez = 0.0f;
    } else {
        ex = portable::asin(sinX) * kRad2Deg;
        ey =
            portable::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        ez =
            portable::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 by the addition below.
    auto wrap = [](float a) {
        a = std::fmod(a, 360.0f);
        if (a < 0) a += 360.0f;
        // A tiny negative angle such as -1e-6 rounds to exactly 360 when 360 is added; this brings
        // it back to 0 and keeps the range half open.
        if (a >= 360.0f) a -= 360.0f;
        return a;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

// Takes three orthonormal axes as the columns of a rotation matrix and solves for the quaternion.
// Each branch computes one component from a square root and divides by s, four times that
// component, to get the others. Picking the trace or the largest diagonal term keeps s well away
// from zero. A half turn about Y has the diagonal (-1, 1, -1), so the m11 branch runs with s = 4
// and y = 1.
static Quat fromBasis(const Vec3& xa, const Vec3& ya, const Vec3& za) {
    float m00 = xa.x, m01 = ya.x, m02 = za.x;
    float m10 = xa.y, m11 = ya.y, m12 = za.y;
    float m20 = xa.z, m21 = ya.z, m22 = za.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 z = forward.normalized();
    // normalized() returns either length 1 or the zero vector, so 0.5 cleanly tells the two apart.
    if (z.sqrLength() < 0.5f) return identity();
    Vec3 x = Vec3::cross(up, z);
    if (x.sqrLength() < 1e-10f) {
        // Forward parallel to up. Straight up or down, keep the right axis of a nearly vertical
        // look (+X) so that the rotation does not roll half a turn at the vertical.
        Vec3 hint = std::fabs(z.y) < 0.9f ? Vec3::up() : (z.y > 0 ? Vec3::back() : Vec3::forward());
        x = Vec3::cross(hint, z);
    }
    x = x.normalized();
    // z and x are already unit length and perpendicular, so y needs no normalising. It replaces
    // the caller's up, which may lean toward forward.
    Vec3 y = Vec3::cross(z, x);
    return fromBasis(x, y, z);
}

// Builds the shortest rotation from one direction to the other; the lengths of the inputs do not
// matter. Directions closer than about 0.08 degrees count as equal and give identity.
Quat Quat::fromToRotation(const Vec3& from, const Vec3& to) {
    Vec3 a = from.normalized(), b = to.normalized();
    if (a.sqrLength() < 0.5f || b.sqrLength() < 0.5f) return identity();
    float d = Vec3::dot(a, b);
    if (d > 0.999999f) return identity();
    // For opposite directions the cross product vanishes and 1 + d is near 0, so the general
    // formula has no usable axis. Any axis perpendicular to a serves for the half turn; +Y is
    // tried when a lies along X.
    if (d < -0.999999f) {
        Vec3 axis = Vec3::cross(Vec3::right(), a);
        if (axis.sqrLength() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::cross(a, b);
    // With d = cos(angle), the cross product has length sin(angle), so (c, 1 + d) points along the
    // half-angle quaternion and only needs scaling. From +X to +Y it is (0, 0, 1, 1), which
    // normalises to 90 degrees about Z.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::lerp(const Quat& a, const Quat& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // q and -q are the same rotation; flipping b when the dot product is negative blends along the
    // shorter arc.
    float s = dot(a, b) < 0 ? -1.0f : 1.0f;
    return Quat{a.x + (b.x * s - a.x) * t, a.y + (b.y * s - a.y) * t, a.z + (b.z * s - a.z) * t,
                a.w + (b.w * s - a.w) * t}
        .normalized();
}

Quat Quat::slerp(const Quat& a, const Quat& b0, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    Quat b = b0;
    float c = dot(a, b);
    if (c < 0) {
        c = -c;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // Close to c = 1 the division by sin(th) loses precision and finally divides by zero, and
    // rounding could put c above the range of acos. A straight blend is practically the same over
    // so small an arc.
    if (c > 0.9995f) return lerp(a, b, t);
    float th = portable::acos(c);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

float Quat::angle(const Quat& a, const Quat& b) {
    // The absolute value makes q and -q compare as the same rotation, so the result lies in
    // 0..180. The doubling below is needed because the dot product gives the cosine of half the
    // angle.
    float d = std::fabs(dot(a.normalized(), b.normalized()));
    d = std::min(d, 1.0f);
    return d > 0.999999f ? 0.0f : portable::acos(d) * 2.0f * kRad2Deg;
}

Quat Quat::rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float a = angle(from, to);
    // Avoids dividing by zero. angle() reports differences under about 0.16 degrees as 0, so the
    // last small step lands on the target.
    if (a < 1e-4f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3. A negative limit is clamped to 0 by
    // slerp() and does not turn away from the target.
    return slerp(from, to, std::min(1.0f, maxDegrees / a));
}

// Equals translation * rotation * scale: a point is scaled first, then rotated, then moved. Each
// scale factor multiplies a whole column, that is, one rotated axis.
Mat4 Mat4::trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.m[0] = (1 - 2 * (yy + zz)) * s.x;
    r.m[1] = (2 * (xy + wz)) * s.x;
    r.m[2] = (2 * (xz - wy)) * s.x;
    r.m[3] = 0;
    r.m[4] = (2 * (xy - wz)) * s.y;
    r.m[5] = (1 - 2 * (xx + zz)) * s.y;
    r.m[6] = (2 * (yz + wx)) * s.y;
    r.m[7] = 0;
    r.m[8] = (2 * (xz + wy)) * s.z;
    r.m[9] = (2 * (yz - wx)) * s.z;
    r.m[10] = (1 - 2 * (xx + yy)) * s.z;
    r.m[11] = 0;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    r.m[15] = 1;
    return r;
}

Mat4 Mat4::translation(const Vec3& t) { return trs(t, Quat::identity(), Vec3::one()); }

Mat4 Mat4::perspective(float fovYDeg, float aspect, float n, float f) {
    // View space looks along +Z; map z in [n, f] to clip depth [-1, 1].
    Mat4 r;
    float t = 1.0f / portable::tan(fovYDeg * kDeg2Rad * 0.5f);
    // A new Mat4 is identity; its 1 in m[15] has to go, or clip w would be z + 1 instead of z.
    for (float& v : r.m) v = 0;
    r.m[0] = t / aspect;
    r.m[5] = t;
    // With n = 1 and f = 3 this is 2 and m[14] is -3: z = 1 gives -1 / 1 = -1 and z = 3 gives 3 /
    // 3 = 1. n and f must differ.
    r.m[10] = (f + n) / (f - n);
    r.m[11] = 1.0f;
    r.m[14] = -2.0f * f * n / (f - n);
    return r;
}

// Fills only the scale and offset terms and relies on the identity default for the rest, so w
// stays 1. With l = 0 and rt = 800, x = 0 maps to -1 and x = 800 to 1.
Mat4 Mat4::orthographic(float l, float rt, float b, float t, float n, float f) {
    Mat4 r;
    r.m[0] = 2.0f / (rt - l);
    r.m[5] = 2.0f / (t - b);
    r.m[10] = 2.0f / (f - n);
    r.m[12] = -(rt + l) / (rt - l);
    r.m[13] = -(t + b) / (t - b);
    r.m[14] = -(f + n) / (f - n);
    return r;
}

// The right operand acts first: (A * B) * v equals A * (B * v).
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
            r.m[c * 4 + rr] = s;
        }
    return r;
}

Vec4 Mat4::operator*(const Vec4& v) const {
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z + at(0, 3) * v.w,
            at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z + at(1, 3) * v.w,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z + at(2, 3) * v.w,
            at(3, 0) * v.x + at(3, 1) * v.y + at(3, 2) * v.z + at(3, 3) * v.w};
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
    // Affine matrices leave w at 1 and skip the division; projections need it. When w is
    // practically zero, the undivided x, y and z are returned.
    if (std::fabs(r.w) > 1e-12f && r.w != 1.0f) return {r.x / r.w, r.y / r.w, r.z / r.w};
    return {r.x, r.y, r.z};
}

Vec3 Mat4::transformDirection(const Vec3& d) const {
    // w = 0 drops the translation. Scale still applies, so the result is not necessarily unit
    // length.
    Vec4 r = *this * Vec4{d.x, d.y, d.z, 0.0f};
    return {r.x, r.y, r.z};
}

// Fills inv with the transposed cofactors, then divides by the determinant. It makes no assumption
// about the matrix being affine, so projections can be inverted too.
Mat4 Mat4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first column, reusing the four cofactors already computed.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A singular matrix gives identity, with no other signal to the caller. The test is absolute,
    // so a uniform scale of 1e-11, with a determinant of 1e-33, also counts as singular.
    if (std::fabs(det) < 1e-30f) return r;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}

}  // namespace eng
