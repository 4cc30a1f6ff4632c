#pragma once

#include <cmath>
#include <cstdint>

// Randomness for the generator. Everything here is seeded by hand so that two
// runs of the generator write the same bytes.
namespace assetgen {

// A small xorshift64* generator; its sequence depends only on the seed.
class Rng {
public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
    if (state_ == 0)
      state_ = 1;
  }

  uint32_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return uint32_t((state_ * 0x2545F4914F6CDD1Dull) >> 32);
  }

  // Uniform in [0, 1).
  double uniform() { return next() * (1.0 / 4294967296.0); }
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // Uniform in [-1, 1), handy for noise signals.
  double signedUnit() { return 2.0 * uniform() - 1.0; }

private:
  uint64_t state_;
};

// Smooth value noise on an integer lattice, optionally repeating along x and z.
// Repeating x lets a pattern wrap around a circle; repeating z lets an animation loop.
class Noise {
public:
  explicit Noise(uint32_t seed, int periodX = 0, int periodZ = 0) : seed_(seed), periodX_(periodX), periodZ_(periodZ) {}

  // Value in [0, 1].
  double at(double x, double y, double z = 0.0) const { return sample(x, y, z, periodX_, periodZ_); }

  // Several octaves of noise, each twice as fine and half as strong; result in [0, 1].
  double fbm(double x, double y, double z, int octaves) const {
    double sum = 0.0, norm = 0.0, amp = 1.0, freq = 1.0;
    for (int i = 0; i < octaves; ++i) {
      const int scale = 1 << i;
      sum += amp * sample(x * freq, y * freq, z * freq, periodX_ * scale, periodZ_ * scale);
      norm += amp;
      amp *= 0.5;
      freq *= 2.0;
    }
    return sum / norm;
  }

private:
  static int wrap(int i, int period) {
    if (period <= 0)
      return i;
    const int m = i % period;
    return m < 0 ? m + period : m;
  }

  double lattice(int x, int y, int z) const {
    uint32_t h = seed_ * 0x27D4EB2Du;
    h ^= uint32_t(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= uint32_t(y) * 0xC2B2AE35u;
    h = (h << 17) | (h >> 15);
    h ^= uint32_t(z) * 0x165667B1u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h * (1.0 / 4294967295.0);
  }

  static double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
  static double lerp(double a, double b, double t) { return a + (b - a) * t; }

  double sample(double x, double y, double z, int px, int pz) const {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    const double tx = fade(x - fx), ty = fade(y - fy), tz = fade(z - fz);
    const int x0 = wrap(ix, px), x1 = wrap(ix + 1, px);
    const int z0 = wrap(iz, pz), z1 = wrap(iz + 1, pz);
    auto plane = [&](int zz) {
      return lerp(lerp(lattice(x0, iy, zz), lattice(x1, iy, zz), tx),
                  lerp(lattice(x0, iy + 1, zz), lattice(x1, iy + 1, zz), tx), ty);
    };
    return lerp(plane(z0), plane(z1), tz);
  }

  uint32_t seed_;
  int periodX_;
  int periodZ_;
};

} // namespace assetgen
