// The faces the layouts name, as the runtime resolves them on this machine's fontconfig.

#include <QFontMetrics>
#include <QPushButton>
#include <vector>

#include "runtime/qt_internal.h"
#include "support.h"

namespace {

// A caption drawn white on black as a label lays it out in a box at (kInset, kInset), with room around the
// box for whatever overflows it.
constexpr int kInset = 200;

QImage drawn(const QFont& font, const QString& text, QSize box) {
  QImage image(box + QSize(2 * kInset, 2 * kInset), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(QPoint(kInset, kInset), box), rt::kLabelTextFlags | Qt::TextDontClip, text);
  return image;
}

bool strong(QRgb pixel) { return qGray(pixel) >= 128; }

QRect inkOf(const QImage& image) {
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (strong(image.pixel(x, y))) ink |= QRect(x, y, 1, 1);
  return ink;
}

QSize sizeOf(const rt::BoxControl& c) { return {rt::toQRect(c.boxPx()).size()}; }

}  // namespace

// The poster face -----------------------------------------------------------------------------------------

using PosterFace = VirtualTime;

TEST_F(PosterFace, exitMessageShowsItsLowerCaseAsWritten) {
  const QFont& font = rt::toQFont(game().lblDead.Font);
  const QSize box = sizeOf(game().lblDead);
  EXPECT_TRUE(drawn(font, "Quitter.", box) != drawn(font, "QUITTER.", box)) << "lower case drawn as capitals";
}

TEST_F(PosterFace, bothMessagesFitTheirLabelAsLaidOut) {
  const QFont& font = rt::toQFont(game().lblDead.Font);
  const QSize box = sizeOf(game().lblDead);
  for (const char* message : {"YOU IS DEAD", "Quitter."}) {
    const QRect ink = inkOf(drawn(font, message, box));
    EXPECT_TRUE(QRect(QPoint(kInset, kInset), box).contains(ink))
        << message << ": ink " << ink.x() - kInset << "," << ink.y() - kInset << " " << ink.width() << "x"
        << ink.height() << " in a box of " << box.width() << "x" << box.height();
  }
}
