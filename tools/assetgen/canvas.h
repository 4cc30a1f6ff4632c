#pragma once

#include <QImage>
#include <QPointF>
#include <functional>
#include <initializer_list>
#include <vector>

namespace assetgen {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

double smoothstep(double edge0, double edge1, double x);

// A colour ramp: heat 0 maps to the first stop, heat 1 to the last.
class Palette {
public:
  struct Stop {
    float at;
    Rgb colour;
  };
  Palette(std::initializer_list<Stop> stops) : stops_(stops) {}
  Rgb operator()(double heat) const;

private:
  std::vector<Stop> stops_;
};

// Black through deep red, orange and yellow to white: every fiery picture uses it.
const Palette& firePalette();

// A floating-point picture that light is added to; it is clamped only when it
// becomes a QImage, so overlapping glows add up the way light does.
class Canvas {
public:
  Canvas(int width, int height);

  int width() const { return w_; }
  int height() const { return h_; }

  // Sets every pixel from fn(x, y), averaged over samples x samples points inside
  // the pixel so that sharp shapes come out smooth.
  void fill(const std::function<Rgb(double x, double y)>& fn, int samples = 2);

  void add(int x, int y, Rgb c);
  // A round Gaussian spot of light centred at (cx, cy).
  void glow(double cx, double cy, double sigma, Rgb c);
  // Like glow, but c is the total light spread over all pixels, so a tiny star
  // keeps its brightness wherever it falls between pixel centres.
  void dot(double cx, double cy, double sigma, Rgb c);
  // A streak of light from a to b, full strength at a and fading towards b.
  void streak(QPointF a, QPointF b, double width, Rgb c, double fadePower = 1.0);

  QImage toImage() const;

private:
  void splat(double cx, double cy, double sigma, Rgb c, bool conserve);

  int w_, h_;
  std::vector<Rgb> px_;
};

} // namespace assetgen
