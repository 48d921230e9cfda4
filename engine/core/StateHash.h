// A 64-bit FNV-1a hash of state, fed field by field, for comparing runs across builds and
// machines. Floats are hashed by their bits (so any drift shows), with -0 taken as 0.
//   eng::StateHash h;
//   h.add(body.position()); h.add(coins);
//   std::string hex = h.hex();  // 16 lower-case digits
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

class StateHash {
public:
    void addBytes(const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    void add(uint64_t v) { addBytes(&v, sizeof v); }
    void add(int64_t v) { add(static_cast<uint64_t>(v)); }
    void add(int32_t v) { add(static_cast<int64_t>(v)); }
    void add(bool v) { add(static_cast<uint64_t>(v)); }
    void add(float v) {
        if (v == 0.0f) v = 0.0f;
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        addBytes(&bits, sizeof bits);
    }
    void add(const Vec3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    void add(const Quat& q) {
        add(q.x);
        add(q.y);
        add(q.z);
        add(q.w);
    }
    void add(const Color& c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    void add(std::string_view s) {
        add(static_cast<uint64_t>(s.size()));
        addBytes(s.data(), s.size());
    }

    uint64_t value() const { return h_; }
    std::string hex() const { return toHex(h_); }
    static std::string toHex(uint64_t v) {
        static const char* digits = "0123456789abcdef";
        std::string s(16, '0');
        for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 0xf];
        return s;
    }

private:
    uint64_t h_ = 1469598103934665603ull;
};

}  // namespace eng
