#include "canvas.h"
#include "noise.h"
#include "pictures.h"

#include <cmath>

namespace assetgen {

namespace {

// A cross-shaped flare, as a bright star gives through a lens.
void flare(Canvas& canvas, double x, double y, double arm, Rgb c) {
  for (const QPointF dir : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
    canvas.streak(QPointF(x, y), QPointF(x, y) + dir * arm, 0.45, c, 1.5);
}

} // namespace

QImage drawStarfield(int width, int height) {
  Canvas canvas(width, height);
  // The one red star sits off-centre where nothing else crowds it.
  const QPointF red(width * 0.66, height * 0.36);

  Rng rng(7);
  const int count = width * height / 420;
  for (int i = 0; i < count; ++i) {
    const double x = rng.range(0, width), y = rng.range(0, height);
    const double tint = rng.uniform();
    const double brightness = 0.2 + 0.8 * std::pow(rng.uniform(), 2.4);
    if (std::hypot(x - red.x(), y - red.y()) < 14.0)
      continue;
    // Most stars are faint single pixels; the brighter they are, the bigger.
    const double sigma = 0.45 + 0.5 * brightness * brightness;
    const Rgb colour = tint < 0.2 ? Rgb{0.8f, 0.88f, 1.0f} : tint > 0.85 ? Rgb{1.0f, 0.93f, 0.8f} : Rgb{1, 1, 1};
    canvas.dot(x, y, sigma, colour * float(brightness * 2.8));
  }

  for (int i = 0; i < 7; ++i) {
    const double x = rng.range(10, width - 10), y = rng.range(10, height - 10);
    if (std::hypot(x - red.x(), y - red.y()) < 30.0)
      continue;
    canvas.glow(x, y, 0.9, Rgb{1, 1, 1} * 4.0f);
    canvas.glow(x, y, 2.6, Rgb{0.6f, 0.7f, 1.0f} * 0.9f);
    flare(canvas, x, y, rng.range(5.0, 9.0), Rgb{0.8f, 0.85f, 1.0f} * 0.75f);
  }

  canvas.glow(red.x(), red.y(), 1.3, Rgb{1.0f, 0.28f, 0.2f} * 9.0f);
  canvas.glow(red.x(), red.y(), 3.8, Rgb{0.9f, 0.08f, 0.05f} * 3.5f);
  flare(canvas, red.x(), red.y(), 10.0, Rgb{1.0f, 0.15f, 0.1f} * 0.9f);
  return canvas.toImage();
}

} // namespace assetgen
