/*
 * Renders images in floating-point RGB. A canvas is filled by supersampling a colour function,
 * marks are added on top with Gaussian spots and fading streaks, and toImage clamps the result
 * into an 8-bit QImage. Marks add to what is already there, so overlaps brighten, and values are
 * clipped only when the image is made. Palette maps a heat value to a colour by blending between
 * its stops; firePalette is one such ramp, from black through red and orange to near white.
 */
#include "canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace assetgen {

double smoothstep(double edge0, double edge1, double x) {
  // The cubic eases t: a midpoint x gives t = 0.5, and the result is 0.5.
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

Rgb Palette::operator()(double heat) const {
  // Needs at least one stop. Heats outside the first and last stops take the end colours.
  if (heat <= stops_.front().at)
    return stops_.front().colour;
  for (size_t i = 1; i < stops_.size(); ++i) {
    const Stop& hi = stops_[i];
    if (heat <= hi.at) {
      const Stop& lo = stops_[i - 1];
      // Blends linearly between neighbouring stops: in firePalette, heat 0.4 gives t = 0.5,
      // halfway between the stops at 0.30 and 0.50.
      const float t = float((heat - lo.at) / (hi.at - lo.at));
      return lo.colour * (1.0f - t) + hi.colour * t;
    }
  }
  return stops_.back().colour;
}

const Palette& firePalette() {
  // Built once on the first call and shared by every caller after that.
  static const Palette palette{
      {0.00f, {0.00f, 0.00f, 0.00f}}, {0.12f, {0.18f, 0.01f, 0.00f}}, {0.30f, {0.62f, 0.07f, 0.01f}},
      {0.50f, {0.95f, 0.30f, 0.03f}}, {0.68f, {1.00f, 0.55f, 0.08f}}, {0.84f, {1.00f, 0.82f, 0.30f}},
      {1.00f, {1.00f, 0.98f, 0.88f}},
  };
  return palette;
}

Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(size_t(width) * height) {}

void Canvas::fill(const std::function<Rgb(double, double)>& fn, int samples) {
  // Averages a samples×samples grid of sub-pixel points. With samples = 3 the offsets are 1/6, 1/2
  // and 5/6.
  const float norm = 1.0f / float(samples * samples);
  // Rows are shared out among threads; each pixel depends only on fn, so the
  // result is the same however the work is split.
  std::atomic<int> nextRow{0};
  auto work = [&] {
    // The atomic post-increment hands each row to exactly one thread.
    for (int y = nextRow++; y < h_; y = nextRow++) {
      for (int x = 0; x < w_; ++x) {
        Rgb sum;
        for (int sy = 0; sy < samples; ++sy)
          for (int sx = 0; sx < samples; ++sx)
            sum = sum + fn(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
        px_[size_t(y) * w_ + x] = sum * norm;
      }
    }
  };
  // Uses one thread fewer than the core count, because the calling thread also runs work. max
  // keeps the count from wrapping when hardware_concurrency returns 0.
  std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()) - 1);
  for (std::thread& t : threads)
    t = std::thread(work);
  work();
  for (std::thread& t : threads)
    t.join();
}

void Canvas::add(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_)
    return;
  Rgb& p = px_[size_t(y) * w_ + x];
  p = p + c;
}

void Canvas::glow(double cx, double cy, double sigma, Rgb c) { splat(cx, cy, sigma, c, false); }

void Canvas::dot(double cx, double cy, double sigma, Rgb c) { splat(cx, cy, sigma, c, true); }

void Canvas::splat(double cx, double cy, double sigma, Rgb c, bool conserve) {
  // A side of 2·reach+2 covers the kernel wherever cx falls within its pixel. For sigma 1, reach
  // is 4 and the side is 10 pixels.
  const int reach = int(std::ceil(sigma * 3.5));
  const int x0 = int(std::floor(cx)) - reach, y0 = int(std::floor(cy)) - reach;
  const int side = 2 * reach + 2;
  std::vector<double> weight(size_t(side) * side);
  double total = 0.0;
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const double dx = x0 + i + 0.5 - cx, dy = y0 + j + 0.5 - cy;
      weight[size_t(j) * side + i] = std::exp(-(dx * dx + dy * dy) / (2.0 * sigma * sigma));
      total += weight[size_t(j) * side + i];
    }
  }
  // With conserve, the weights sum to 1, so the total added equals c.
  const double scale = conserve ? 1.0 / total : 1.0;
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i)
      add(x0 + i, y0 + j, c * float(weight[size_t(j) * side + i] * scale));
}

void Canvas::streak(QPointF a, QPointF b, double width, Rgb c, double fadePower) {
  const double margin = width * 3.0;
  const int x0 = int(std::floor(std::min(a.x(), b.x()) - margin));
  const int x1 = int(std::ceil(std::max(a.x(), b.x()) + margin));
  const int y0 = int(std::floor(std::min(a.y(), b.y()) - margin));
  const int y1 = int(std::ceil(std::max(a.y(), b.y()) + margin));
  const QPointF d = b - a;
  const double len2 = QPointF::dotProduct(d, d);
  if (len2 <= 0.0)
    return;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const QPointF p(x + 0.5, y + 0.5);
      // Projects the pixel centre onto the segment. The brightness falls off with distance from it
      // and fades by (1−t)^fadePower, so the streak is full at a and zero at b.
      const double t = std::clamp(QPointF::dotProduct(p - a, d) / len2, 0.0, 1.0);
      const QPointF off = p - (a + d * t);
      const double dist2 = QPointF::dotProduct(off, off);
      const double k = std::exp(-dist2 / (2.0 * width * width)) * std::pow(1.0 - t, fadePower);
      if (k > 1e-4)
        add(x, y, c * float(k));
    }
  }
}

QImage Canvas::toImage() const {
  QImage img(w_, h_, QImage::Format_RGB32);
  // Clamps each channel to 0–1 and rounds it to 0–255.
  auto channel = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < h_; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w_; ++x) {
      const Rgb& p = px_[size_t(y) * w_ + x];
      line[x] = qRgb(channel(p.r), channel(p.g), channel(p.b));
    }
  }
  return img;
}

} // namespace assetgen
