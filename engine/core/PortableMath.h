// Arc tangent, arc sine, arc cosine and tangent that give the same bits on every machine. The C
// library's float versions of these differ in the last bits between x86-64 and ARM64 (each has its
// own code), and one bit of a steering angle is a different city a minute later; sine, cosine,
// exponent, power and logarithm agree and stay with the library. These use only +, -, *, / and
// sqrt in double precision, which IEEE 754 rounds the same everywhere (the build keeps multiply-add
// contraction off), and are within one float ulp of the exact value. Radians, like <cmath>.
//   float yaw = portable::atan2(d.x, d.z) * kRad2Deg;
#pragma once

namespace eng::portable {

float atan2(float y, float x);
float atan(float x);
// NaN outside [-1, 1], like std::asin and std::acos.
float asin(float x);
float acos(float x);
float tan(float x);

}  // namespace eng::portable
