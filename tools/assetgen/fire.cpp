// The fiery pictures: vortex, explosion, starburst, flame and meteor. Each is
// a heat field coloured through a palette, with sparks added as light on top.
#include "canvas.h"
#include "noise.h"
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

constexpr double kPi = std::numbers::pi;

// The vortex is drawn in coordinates that run from -1 to 1 across each axis of
// the frame, so frames of slightly different sizes shown in the same box match.
constexpr int kVortexArms = 4;
constexpr double kVortexTwist = 5.5;
constexpr int kArmNoiseCells = 3;
constexpr int kFlickerCells = 2;

} // namespace

QImage drawVortex(int width, int height, int frame) {
  // One loop turns the spiral by exactly one arm spacing, so the last frame
  // flows straight back into the first; the flicker noise loops with it.
  const double turn = frame * (2.0 * kPi / kVortexArms) / kVortexFrames;
  const double time = double(frame) * kFlickerCells / kVortexFrames;
  const Noise warpNoise(11, kArmNoiseCells, kFlickerCells);
  const Noise fineNoise(12, kArmNoiseCells * 3, kFlickerCells);
  const double hx = width / 2.0, hy = height / 2.0;

  Canvas canvas(width, height);
  canvas.fill([&](double x, double y) {
    const double nx = (x - hx) / hx, ny = (y - hy) / hy;
    const double r = std::hypot(nx, ny);
    const double theta = std::atan2(ny, nx) - turn;
    const double lr = std::log(std::max(r, 1e-3));
    // The spiral phase grows by 2*pi from one arm to the next, which also
    // makes the noise below repeat once per arm.
    const double spiral = kVortexArms * theta + kVortexTwist * lr;
    const double u = spiral / (2.0 * kPi);
    const double warp = warpNoise.fbm(u * kArmNoiseCells, lr * 1.6, time, 4);
    const double fine = fineNoise.fbm(u * kArmNoiseCells * 3, lr * 7.0, time * 2.0, 3);
    const double arm = std::pow(0.5 + 0.5 * std::cos(spiral + 3.0 * (warp - 0.5)), 2.2);
    const double reach = std::exp(-std::pow(r / 0.78, 2.6)) * (1.0 - smoothstep(0.78, 1.0, r));
    const double core = std::exp(-std::pow(r / 0.085, 2)) + 0.3 * std::exp(-std::pow(r / 0.24, 2));
    const double texture = 0.2 + 1.1 * fine;
    const double heat = core + reach * (1.0 * arm * texture + 0.12 * texture);
    return firePalette()(heat);
  });
  return canvas.toImage();
}

QImage drawExplosion(int width, int height) {
  const double cx = width / 2.0, cy = height / 2.0, radius = std::min(width, height) / 2.0;
  const Noise edgeNoise(21, 12);
  const Noise billowNoise(22);

  Canvas canvas(width, height);
  canvas.fill([&](double x, double y) {
    const double nx = (x - cx) / radius, ny = (y - cy) / radius;
    const double r = std::hypot(nx, ny);
    const double a = std::atan2(ny, nx);
    // A lumpy rim: the burst's edge wanders in and out around the circle.
    const double edge = 0.5 + 0.55 * (edgeNoise.fbm((a + kPi) / (2.0 * kPi) * 12.0, 0.5, 0.0, 4) - 0.5);
    const double rr = r / edge;
    const double billow = smoothstep(0.28, 0.78, billowNoise.fbm(nx * 4.0 + 20.0, ny * 4.0 + 20.0, 0.0, 5));
    const double body = (1.0 - smoothstep(0.5, 1.1, rr)) * (0.3 + 0.8 * billow) * (1.0 - 0.45 * rr);
    const double smoke = 0.2 * billow * (1.0 - smoothstep(0.95, 1.5, rr));
    const double core = 0.9 * std::exp(-std::pow(r / 0.17, 2)) + 0.25 * std::exp(-std::pow(r / 0.35, 2));
    return firePalette()(body + smoke + core);
  });

  // Debris flung outwards: each piece a glowing spark trailing a fading streak.
  Rng rng(23);
  const QPointF centre(cx, cy);
  for (int i = 0; i < 46; ++i) {
    const double a = rng.range(0.0, 2.0 * kPi);
    const QPointF dir(std::cos(a), std::sin(a));
    const double tip = radius * rng.range(0.5, 0.96);
    const double trail = radius * rng.range(0.1, 0.35);
    const float k = float(rng.range(0.4, 1.0));
    canvas.streak(centre + dir * tip, centre + dir * (tip - trail), rng.range(0.5, 0.9), Rgb{1.0f, 0.6f, 0.2f} * k,
                  1.0);
    canvas.glow(cx + dir.x() * tip, cy + dir.y() * tip, 0.9, Rgb{1.0f, 0.85f, 0.5f} * k);
  }
  for (int i = 0; i < 110; ++i) {
    const double a = rng.range(0.0, 2.0 * kPi);
    const double d = radius * rng.range(0.4, 0.95);
    const float k = float(rng.range(0.3, 0.9));
    canvas.glow(cx + std::cos(a) * d, cy + std::sin(a) * d, rng.range(0.45, 1.0), Rgb{1.0f, 0.7f, 0.3f} * k);
  }
  return canvas.toImage();
}

QImage drawStarburst(int width, int height) {
  const Palette redHot{
      {0.00f, {0.0f, 0.0f, 0.0f}},   {0.20f, {0.35f, 0.0f, 0.02f}}, {0.45f, {0.92f, 0.06f, 0.05f}},
      {0.70f, {1.0f, 0.38f, 0.32f}}, {1.00f, {1.0f, 1.0f, 1.0f}},
  };
  struct Spike {
    double angle, length, width;
  };
  std::vector<Spike> spikes;
  const double reach = std::min(width, height) / 2.0;
  for (int i = 0; i < 8; ++i) {
    spikes.push_back({i * kPi / 4 + 0.2, reach * 0.98, 1.5});
    spikes.push_back({i * kPi / 4 + 0.2 + kPi / 8, reach * 0.62, 1.1});
  }
  Rng rng(31);
  for (int i = 0; i < 14; ++i)
    spikes.push_back({rng.range(0.0, 2.0 * kPi), reach * rng.range(0.25, 0.5), 0.8});

  const double cx = width / 2.0, cy = height / 2.0;
  Canvas canvas(width, height);
  canvas.fill(
      [&](double x, double y) {
        const double dx = x - cx, dy = y - cy;
        const double r = std::hypot(dx, dy);
        const double a = std::atan2(dy, dx);
        double heat = 1.15 * std::exp(-std::pow(r / 4.5, 2)) + 0.38 * std::exp(-std::pow(r / 11.0, 2));
        for (const Spike& s : spikes) {
          const double off = std::remainder(a - s.angle, 2.0 * kPi);
          if (std::abs(off) > kPi / 2 || r > s.length)
            continue;
          const double across = r * std::sin(std::abs(off));
          const double w = s.width * (1.0 - 0.7 * r / s.length) + 0.3;
          heat += 0.85 * std::exp(-std::pow(across / w, 2)) * std::pow(1.0 - r / s.length, 1.4);
        }
        return redHot(heat);
      },
      3);
  return canvas.toImage();
}

QImage drawFlame(int width, int height) {
  const Noise swayNoise(41);
  const Noise tongueNoise(42);
  const Noise streakNoise(43);
  Canvas canvas(width, height);
  canvas.fill([&](double x, double y) {
    // v runs from 0 at the tip to 1 at the base, which burns brightest.
    const double v = y / height;
    const double u = (x - width / 2.0) / (width / 2.0) - 0.5 * (swayNoise.fbm(v * 4.0, 3.0, 0.0, 3) - 0.5) * (1.0 - v);
    const double across = std::abs(u) / (0.5 + 0.45 * std::sqrt(v));
    // Separate tongues lick up from the column: where the noise is high the
    // flame ends early, leaving gaps between the tongues.
    const double tip =
        0.08 + 0.22 * std::pow(std::abs(u), 1.3) + 0.5 * (tongueNoise.fbm(u * 4.0 + 5.0, v * 1.5, 0.0, 3) - 0.5);
    const double column = (1.0 - smoothstep(0.55, 1.0, across)) * smoothstep(tip, tip + 0.28, v);
    const double streaks = streakNoise.fbm(u * 5.0, v * 3.5, 0.0, 4);
    const double core = std::exp(-std::pow(across / 0.45, 2)) * smoothstep(0.3, 1.0, v);
    const double heat = column * (0.3 + 0.5 * v + 0.4 * (streaks - 0.5)) + 0.45 * core * column;
    return firePalette()(heat);
  });
  return canvas.toImage();
}

QImage drawMeteor(int width, int height) {
  const QPointF head(width * 0.17, height * 0.8);
  const QPointF tail(width * 0.97, height * 0.06);
  const QPointF axis = tail - head;
  const double length = std::hypot(axis.x(), axis.y());
  const QPointF along = axis / length;
  const QPointF normal(-along.y(), along.x());
  const Noise streakNoise(51);

  Canvas canvas(width, height);
  canvas.fill([&](double x, double y) {
    const QPointF p = QPointF(x, y) - head;
    const double t = QPointF::dotProduct(p, along) / length;
    const double side = QPointF::dotProduct(p, normal);
    double heat = 0.0;
    if (t > -0.05) {
      const double tc = std::max(t, 0.0);
      const double spread = 3.0 + 16.0 * tc;
      // Streaks stretched along the flight path give the tail its fibrous look.
      const double streaks = streakNoise.fbm(tc * 6.0, side / spread * 2.2 + 9.0, 0.0, 4);
      heat +=
          std::exp(-std::pow(side / spread, 2)) * std::pow(1.0 - std::min(tc, 1.0), 1.6) * (0.5 + 0.8 * streaks) * 0.95;
    }
    const double d = std::hypot(p.x(), p.y());
    heat += 1.2 * std::exp(-std::pow(d / 9.0, 2)) + 0.35 * std::exp(-std::pow(d / 24.0, 2));
    return firePalette()(heat);
  });

  // Embers shed along the tail.
  Rng rng(52);
  for (int i = 0; i < 40; ++i) {
    const double t = std::pow(rng.uniform(), 1.5) * 0.85;
    const double side = rng.signedUnit() * (4.0 + 22.0 * t);
    const QPointF at = head + axis * t + normal * side;
    const float k = float(rng.range(0.3, 0.9) * (1.0 - t));
    canvas.glow(at.x(), at.y(), rng.range(0.5, 1.1), Rgb{1.0f, 0.7f, 0.3f} * k);
  }
  return canvas.toImage();
}

} // namespace assetgen
