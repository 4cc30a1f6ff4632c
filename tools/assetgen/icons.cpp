// Toolbar icons. Each is designed on a 32-pixel grid and scaled; outlines keep
// at least one real pixel of width so the small versions stay legible.
#include "pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <functional>

namespace assetgen {

namespace {

// Runs `draw` on a transparent size x size image with a painter in 32-unit
// coordinates; `line` converts a stroke width in 32-grid units to one that
// never drops below a pixel.
QImage icon(int size, const std::function<void(QPainter&, const std::function<double(double)>& line)>& draw) {
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double scale = size / 32.0;
  p.scale(scale, scale);
  draw(p, [scale](double width) { return std::max(width, 1.0 / scale); });
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage drawEyeIcon(int size) {
  return icon(size, [](QPainter& p, const auto& line) {
    QPainterPath almond;
    almond.moveTo(1.5, 16);
    almond.cubicTo(7, 6, 25, 6, 30.5, 16);
    almond.cubicTo(25, 26, 7, 26, 1.5, 16);

    QRadialGradient white(16, 16, 15);
    white.setColorAt(0.0, QColor(255, 255, 255));
    white.setColorAt(0.8, QColor(232, 234, 240));
    white.setColorAt(1.0, QColor(196, 200, 210));
    p.fillPath(almond, white);

    p.save();
    p.setClipPath(almond);
    QRadialGradient iris(15, 14.5, 8);
    iris.setColorAt(0.0, QColor(120, 190, 255));
    iris.setColorAt(0.6, QColor(40, 110, 225));
    iris.setColorAt(1.0, QColor(15, 50, 140));
    p.setBrush(iris);
    p.setPen(QPen(QColor(10, 30, 80), line(1.0)));
    p.drawEllipse(QPointF(16, 16), 7.2, 7.2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(16, 16), 3.4, 3.4);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QPointF(13.2, 13.2), 1.9, 1.9);
    p.restore();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(35, 35, 45), line(1.6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(almond);
  });
}

QImage drawPlayIcon(int size) {
  return icon(size, [](QPainter& p, const auto& line) {
    QPainterPath triangle;
    triangle.moveTo(8.5, 5);
    triangle.lineTo(27, 16);
    triangle.lineTo(8.5, 27);
    triangle.closeSubpath();
    QLinearGradient grey(0, 5, 0, 27);
    grey.setColorAt(0.0, QColor(196, 196, 200));
    grey.setColorAt(1.0, QColor(118, 118, 124));
    p.setBrush(grey);
    p.setPen(QPen(QColor(70, 70, 76), line(1.4), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(triangle);
  });
}

QImage drawPauseIcon(int size) {
  // Bars sit on whole pixels at either size so their edges stay crisp.
  const double unit = 32.0 / size;
  return icon(size, [unit](QPainter& p, const auto& line) {
    const double edge = line(1.0);
    for (double top : {6.0, 18.0}) {
      const QRectF bar(4 + edge / 2, top + edge / 2, 24 - edge, 8 - edge);
      p.setBrush(Qt::black);
      p.setPen(QPen(QColor(215, 215, 220), edge));
      p.drawRoundedRect(bar, unit, unit);
    }
  });
}

} // namespace assetgen
