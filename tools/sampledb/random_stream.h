// A small deterministic random stream (splitmix64) keyed by the generator's seed and a text key such as a
// stock code, so each code's rows do not depend on which other codes are generated. No clock, no locale.
// One stream belongs to one caller; it holds no shared state.
#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

namespace qv::sampledb {

class RandomStream {
public:
    RandomStream(std::uint64_t seed, std::string_view key) : state_(seed ^ Hash(key)) { Next(); }

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    // Whole number in [low, high].
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // Standard normal (Box-Muller on two uniforms; no cached second value, so the stream stays simple).
    double Normal() {
        double u1 = Uniform();
        double u2 = Uniform();
        if (u1 < 1e-300) u1 = 1e-300;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    static std::uint64_t Hash(std::string_view key) {
        std::uint64_t h = 0xCBF29CE484222325ULL;  // FNV-1a
        for (unsigned char c : key) {
            h ^= c;
            h *= 0x100000001B3ULL;
        }
        return h;
    }

    std::uint64_t state_;
};

}  // namespace qv::sampledb
