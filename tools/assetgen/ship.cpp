// The player's ship is a small 3D model rendered with a depth buffer, so the
// level, banked and turned views are all the same ship lit the same way.
#include "canvas.h"
#include "pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace assetgen {

namespace {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 normalised(Vec3 a) {
  const double len = std::sqrt(dot(a, a));
  return len > 0 ? a * (1.0 / len) : Vec3{0, 0, 1};
}

enum class Material { Hull, Flap, Canopy, Nozzle };

struct Vertex {
  Vec3 p, n;
};

// Triangles carry a group; a thin panel line is drawn wherever groups meet.
struct Triangle {
  std::array<Vertex, 3> v;
  Material material;
  int group;
};

using Mesh = std::vector<Triangle>;

// Model space: x to the right wing, y towards the nose, z up out of the
// screen. One unit is one output pixel.

// A flat four-sided panel whose normal is turned to agree with `outward`.
void panel(Mesh& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward, Material m, int group) {
  Vec3 n = normalised(cross(c - a, d - b));
  if (dot(n, outward) < 0)
    n = n * -1.0;
  mesh.push_back({{{{a, n}, {b, n}, {c, n}}}, m, group});
  mesh.push_back({{{{a, n}, {c, n}, {d, n}}}, m, group});
}

// A smooth skin through rings of points, one ring per station along the body.
// Normals point away from the body's centre line and are averaged at each
// vertex so the skin shades as a rounded surface.
void loft(Mesh& mesh, const std::vector<std::vector<Vec3>>& rings, bool closed, Material m, int group) {
  const size_t stations = rings.size(), around = rings.front().size();
  const size_t segments = closed ? around : around - 1;
  std::vector<std::vector<Vec3>> normals(stations, std::vector<Vec3>(around));
  auto faceNormal = [&](size_t i, size_t k) {
    const size_t k1 = (k + 1) % around;
    const Vec3 a = rings[i][k], b = rings[i][k1], c = rings[i + 1][k1], d = rings[i + 1][k];
    Vec3 n = normalised(cross(c - a, d - b));
    const Vec3 centre = (a + b + c + d) * 0.25;
    return dot(n, centre - Vec3{0, centre.y, 0}) < 0 ? n * -1.0 : n;
  };
  for (size_t i = 0; i + 1 < stations; ++i) {
    for (size_t k = 0; k < segments; ++k) {
      const Vec3 n = faceNormal(i, k);
      for (size_t di : {i, i + 1})
        for (size_t dk : {k, (k + 1) % around})
          normals[di][dk] = normals[di][dk] + n;
    }
  }
  for (size_t i = 0; i + 1 < stations; ++i) {
    for (size_t k = 0; k < segments; ++k) {
      const size_t k1 = (k + 1) % around;
      auto vtx = [&](size_t s, size_t r) { return Vertex{rings[s][r], normalised(normals[s][r])}; };
      mesh.push_back({{vtx(i, k), vtx(i, k1), vtx(i + 1, k1)}, m, group});
      mesh.push_back({{vtx(i, k), vtx(i + 1, k1), vtx(i + 1, k)}, m, group});
    }
  }
}

struct Station {
  double y, halfWidth, top, bottom;
};

// The fuselage's cross-sections, nose first.
constexpr Station kFuselage[] = {
    {50, 0.0, 0.5, 0.4}, {43, 2.4, 2.4, 1.6},  {31, 5.0, 4.8, 2.8},  {14, 7.0, 6.4, 3.6},
    {-6, 7.8, 6.8, 4.0}, {-26, 7.6, 6.3, 4.0}, {-38, 6.8, 5.0, 3.4}, {-42, 6.0, 4.2, 3.0},
};

double fuselageTop(double y) {
  for (size_t i = 0; i + 1 < std::size(kFuselage); ++i) {
    const Station &a = kFuselage[i], &b = kFuselage[i + 1];
    if (y <= a.y && y >= b.y) {
      const double t = (a.y - y) / (a.y - b.y);
      return a.top + (b.top - a.top) * t;
    }
  }
  return 0.0;
}

Mesh buildShip() {
  Mesh mesh;

  std::vector<std::vector<Vec3>> rings;
  for (const Station& s : kFuselage) {
    const double w = s.halfWidth;
    rings.push_back({{0, s.y, s.top},
                     {0.72 * w, s.y, 0.82 * s.top},
                     {w, s.y, 0.1 * s.top},
                     {0.7 * w, s.y, -0.75 * s.bottom},
                     {0, s.y, -s.bottom},
                     {-0.7 * w, s.y, -0.75 * s.bottom},
                     {-w, s.y, 0.1 * s.top},
                     {-0.72 * w, s.y, 0.82 * s.top}});
  }
  loft(mesh, rings, true, Material::Hull, 1);
  // The tail is closed by a dark nozzle plate.
  const std::vector<Vec3>& tail = rings.back();
  for (size_t k = 1; k + 1 < tail.size(); ++k)
    panel(mesh, tail[0], tail[k], tail[k + 1], tail[k + 1], {0, -1, 0}, Material::Nozzle, 2);

  // The canopy: a low teardrop sitting on the spine ahead of the wings.
  struct Bubble {
    double y, halfWidth, rise;
  };
  const Bubble bubble[] = {{33, 0.0, 0.0}, {29, 2.0, 1.5}, {23, 3.2, 2.5},
                           {16, 3.2, 2.3}, {10, 2.0, 1.2}, {7, 0.0, 0.0}};
  std::vector<std::vector<Vec3>> canopy;
  for (const Bubble& b : bubble) {
    const double base = fuselageTop(b.y) - 0.5;
    const double w = b.halfWidth;
    canopy.push_back({{-w, b.y, base - 0.3 * w},
                      {-0.72 * w, b.y, base + 0.75 * b.rise},
                      {0, b.y, base + b.rise + 0.4},
                      {0.72 * w, b.y, base + 0.75 * b.rise},
                      {w, b.y, base - 0.3 * w}});
  }
  loft(mesh, canopy, false, Material::Canopy, 3);

  for (double side : {-1.0, 1.0}) {
    const Vec3 rootFront{side * 6.0, 10, 0.6}, tipFront{side * 40, -27, 0.0};
    const Vec3 tipBack{side * 40, -34, 0.0}, rootBack{side * 6.5, -38, 0.6};
    const Vec3 ridgeRoot{side * 6.5, -13, 2.4}, ridgeTip{side * 40, -30.5, 0.7};
    const Vec3 flapRoot{side * 7.0, -33, 1.2}, flapTip{side * 37, -33.4, 0.3};
    const Vec3 below{0, 0, -0.8};
    panel(mesh, rootFront, tipFront, ridgeTip, ridgeRoot, {0, 0.3, 1}, Material::Hull, 10);
    panel(mesh, ridgeRoot, ridgeTip, flapTip, flapRoot, {0, -0.3, 1}, Material::Hull, 11);
    panel(mesh, flapRoot, flapTip, tipBack, rootBack, {0, -0.3, 1}, Material::Flap, 12);
    panel(mesh, rootFront + below, tipFront + below, tipBack + below, rootBack + below, {0, 0, -1}, Material::Hull, 13);
    panel(mesh, tipFront, tipBack, tipBack + below, tipFront + below, {side, 0, 0}, Material::Hull, 13);

    // Twin tail fins, canted outwards.
    const Vec3 finFront{side * 4.2, -18, 6.2}, finBack{side * 4.2, -40, 4.5};
    const Vec3 finTopBack{side * 9.5, -43, 12.5}, finTopFront{side * 9.5, -35, 12.5};
    const Vec3 thick{side * 0.6, 0, -0.3};
    panel(mesh, finFront, finBack, finTopBack, finTopFront, {-side, 0, 0.6}, Material::Hull, 20);
    panel(mesh, finFront + thick, finBack + thick, finTopBack + thick, finTopFront + thick, {side, 0, -0.6},
          Material::Hull, 21);
    panel(mesh, finTopFront, finTopBack, finTopBack + thick, finTopFront + thick, {0, 0, 1}, Material::Flap, 22);
  }
  return mesh;
}

// Where the engines' exhausts leave the tail.
const Vec3 kExhausts[] = {{-3.0, -42.5, 0.5}, {3.0, -42.5, 0.5}};
constexpr double kPlumeLength = 9.0;
// How far the eye is above the ship. Close enough that a banked ship's raised
// wing looks bigger than the lowered one, which sells the roll.
constexpr double kEyeDistance = 150.0;

struct Pose {
  double roll, heading;

  Vec3 apply(Vec3 p) const {
    const double r = roll * std::numbers::pi / 180.0, h = -heading * std::numbers::pi / 180.0;
    // Roll about the nose-to-tail axis first, then turn in the screen plane.
    const Vec3 rolled{p.x * std::cos(r) + p.z * std::sin(r), p.y, -p.x * std::sin(r) + p.z * std::cos(r)};
    return {rolled.x * std::cos(h) - rolled.y * std::sin(h), rolled.x * std::sin(h) + rolled.y * std::cos(h), rolled.z};
  }

  // Where a point of the model appears: posed, then seen in perspective. Depth is kept in z.
  Vec3 view(Vec3 p) const {
    const Vec3 q = apply(p);
    const double k = kEyeDistance / (kEyeDistance - q.z);
    return {q.x * k, q.y * k, q.z};
  }
};

struct Shade {
  Rgb base, ambient;
  double specular, shininess;
};

Shade shadeOf(Material m) {
  switch (m) {
  case Material::Hull:
    return {{0.93f, 0.94f, 0.97f}, {0.28f, 0.31f, 0.40f}, 0.35, 24};
  case Material::Flap:
    return {{0.74f, 0.76f, 0.80f}, {0.22f, 0.24f, 0.30f}, 0.25, 24};
  case Material::Canopy:
    return {{0.52f, 0.70f, 0.88f}, {0.18f, 0.26f, 0.38f}, 0.9, 60};
  case Material::Nozzle:
    break;
  }
  return {{0.30f, 0.30f, 0.33f}, {0.10f, 0.10f, 0.12f}, 0.1, 8};
}

// One sample of the depth buffer.
struct Sample {
  double depth = -1e9;
  Vec3 normal;
  Material material = Material::Hull;
  int group = -1;
};

constexpr int kSuper = 4;

} // namespace

QImage drawShip(int width, int height, double roll, double heading) {
  const Pose pose{roll, heading};
  Mesh mesh = buildShip();
  for (Triangle& t : mesh)
    for (Vertex& v : t.v)
      v = {pose.view(v.p), pose.apply(v.n)};

  // Centre the ship and its exhaust plume in the frame.
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  auto extend = [&](Vec3 p) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  };
  for (const Triangle& t : mesh)
    for (const Vertex& v : t.v)
      extend(v.p);
  for (Vec3 e : kExhausts)
    extend(pose.view(e + Vec3{0, -kPlumeLength, 0}));
  const double cx = width / 2.0 - (minX + maxX) / 2.0, cy = height / 2.0 + (minY + maxY) / 2.0;
  auto toScreen = [&](Vec3 p) { return QPointF(cx + p.x, cy - p.y); };

  const int sw = width * kSuper, sh = height * kSuper;
  std::vector<Sample> buffer(size_t(sw) * sh);
  for (const Triangle& t : mesh) {
    QPointF s[3];
    for (int i = 0; i < 3; ++i)
      s[i] = toScreen(t.v[i].p) * kSuper;
    const double area = (s[1].x() - s[0].x()) * (s[2].y() - s[0].y()) - (s[2].x() - s[0].x()) * (s[1].y() - s[0].y());
    if (std::abs(area) < 1e-9)
      continue;
    const int x0 = std::max(0, int(std::floor(std::min({s[0].x(), s[1].x(), s[2].x()}))));
    const int x1 = std::min(sw - 1, int(std::ceil(std::max({s[0].x(), s[1].x(), s[2].x()}))));
    const int y0 = std::max(0, int(std::floor(std::min({s[0].y(), s[1].y(), s[2].y()}))));
    const int y1 = std::min(sh - 1, int(std::ceil(std::max({s[0].y(), s[1].y(), s[2].y()}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        double w[3];
        for (int i = 0; i < 3; ++i) {
          const QPointF& a = s[(i + 1) % 3];
          const QPointF& b = s[(i + 2) % 3];
          w[i] = ((b.x() - a.x()) * (py - a.y()) - (px - a.x()) * (b.y() - a.y())) / area;
        }
        if (w[0] < 0 || w[1] < 0 || w[2] < 0)
          continue;
        const double depth = w[0] * t.v[0].p.z + w[1] * t.v[1].p.z + w[2] * t.v[2].p.z;
        Sample& sample = buffer[size_t(y) * sw + x];
        if (depth <= sample.depth)
          continue;
        sample = {depth, t.v[0].n * w[0] + t.v[1].n * w[1] + t.v[2].n * w[2], t.material, t.group};
      }
    }
  }

  // Light from the upper left, a little in front of the ship.
  const Vec3 light = normalised({-0.35, 0.45, 0.9});
  const Vec3 halfway = normalised(light + Vec3{0, 0, 1});
  auto shadeAt = [&](int x, int y) -> Rgb {
    const Sample& s = buffer[size_t(y) * sw + x];
    if (s.group < 0)
      return {};
    const Shade m = shadeOf(s.material);
    const Vec3 n = normalised(s.normal);
    const float diffuse = float(std::max(0.0, dot(n, light)));
    const float spec = float(m.specular * std::pow(std::max(0.0, dot(n, halfway)), m.shininess));
    Rgb c{m.base.r * (m.ambient.r + diffuse), m.base.g * (m.ambient.g + diffuse), m.base.b * (m.ambient.b + diffuse)};
    c = c + Rgb{spec, spec, spec};
    // Panel lines where one part of the ship meets another.
    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
      if (x + dx >= sw || y + dy >= sh)
        continue;
      const Sample& o = buffer[size_t(y + dy) * sw + x + dx];
      if (o.group >= 0 && o.group != s.group)
        c = c * 0.45f;
    }
    return c;
  };

  Canvas canvas(width, height);
  const float norm = 1.0f / (kSuper * kSuper);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      canvas.add(x / kSuper, y / kSuper, shadeAt(x, y) * norm);

  for (Vec3 e : kExhausts) {
    const QPointF from = toScreen(pose.view(e));
    const QPointF to = toScreen(pose.view(e + Vec3{0, -kPlumeLength, 0}));
    canvas.streak(from, to, 1.6, Rgb{1.0f, 0.45f, 0.1f} * 0.9f, 1.2);
    canvas.streak(from, to, 0.7, Rgb{1.0f, 0.9f, 0.6f} * 0.9f, 2.0);
    canvas.glow(from.x(), from.y(), 1.3, Rgb{1.0f, 0.85f, 0.55f} * 0.8f);
  }
  return canvas.toImage();
}

} // namespace assetgen
