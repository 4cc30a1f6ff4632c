// The faces the layouts name, as the runtime resolves them on this machine's fontconfig.

#include <QFontMetrics>
#include <QPushButton>
#include <string>
#include <utility>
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

int64_t lightOf(const QImage& image) {
  int64_t sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
  return sum;
}

// Rows between the top and the bottom of the ink that hold no strong pixel: the gaps of a face that
// imitates a screen's scan lines.
int gapRows(const QImage& image) {
  const QRect ink = inkOf(image);
  int gaps = 0;
  for (int y = ink.top(); y <= ink.bottom(); ++y) {
    bool any = false;
    for (int x = ink.left(); x <= ink.right() && !any; ++x) any = strong(image.pixel(x, y));
    if (!any) ++gaps;
  }
  return gaps;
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

// The terminal face, at every size the layouts use --------------------------------------------------------

class TerminalFace : public ::testing::TestWithParam<float> {
 protected:
  static QImage drawnAs(bool bold, bool italic, const QString& text) {
    return drawn(rt::toQFont({"Terminal", GetParam(), bold, italic}), text, QSize(400, 60));
  }
};

TEST_P(TerminalFace, readsCleanlyWithABoldAndAnItalic) {
  const QString text = "shall twinkling Warning: Do not die.";
  for (bool bold : {false, true}) {
    for (bool italic : {false, true}) {
      // Every ascender whole, and bright: no scan line breaks the strokes of an l.
      EXPECT_EQ(gapRows(drawnAs(bold, italic, "l")), 0) << "bold " << bold << ", italic " << italic;
    }
  }
  const QImage regular = drawnAs(false, false, text);
  EXPECT_GT(lightOf(drawnAs(true, false, text)), lightOf(regular) * 6 / 5) << "the bold is not heavier";
  EXPECT_TRUE(drawnAs(false, true, text) != regular) << "the italic is upright";
}

INSTANTIATE_TEST_SUITE_P(Points, TerminalFace, ::testing::Values(9.0f, 12.0f, 18.0f, 24.0f));

// Every label in the poster or the terminal face, with each caption it shows ------------------------------

using Labels = VirtualTime;

TEST_F(Labels, everyCaptionFitsItsLabelAsLaidOut) {
  const std::vector<std::pair<const rt::Label*, std::string>> captions = {
      {&game().lblDead, "YOU IS DEAD"},
      {&game().lblDead, "Quitter."},
      {&game().lblCharge, "Ready"},
      {&game().lblCharge, "Charging"},
      {&game().lblCharge, "Charged"},
      {&game().lblLock, game().lblLock.Caption},
      {&about().lblTitle, about().lblTitle.Caption},
      {&about().lblVersion, about().lblVersion.Caption},
      {&about().lblDescription, about().lblDescription.Caption},
      {&about().lblDisclaimer, about().lblDisclaimer.Caption},
      {&cryptic().lblDescription, cryptic().lblDescription.Caption},
  };
  for (const auto& [label, caption] : captions) {
    const QSize box = sizeOf(*label);
    const QRect ink = inkOf(drawn(rt::toQFont(label->Font), QString::fromStdString(caption), box));
    EXPECT_TRUE(QRect(QPoint(kInset, kInset), box).contains(ink))
        << caption << ": ink " << ink.x() - kInset << "," << ink.y() - kInset << " " << ink.width() << "x"
        << ink.height() << " in a box of " << box.width() << "x" << box.height();
  }
}

// Buttons ---------------------------------------------------------------------------------------------------

using Buttons = VirtualTime;

TEST_F(Buttons, everyCaptionKeepsAMarginInsideItsButton) {
  constexpr int kMarginPx = 6;
  const std::vector<rt::CommandButton*> buttons = {&about().cmdGo, &about().cmdHint, &cryptic().cmdAbt,
                                                    &title().cmdPlay, &title().cmdAbout, &title().cmdExit};
  for (rt::CommandButton* button : buttons) {
    const auto* widget = static_cast<const QPushButton*>(button->widget()->widget.data());
    const int textPx = QFontMetrics(widget->font()).boundingRect(widget->text()).width();
    EXPECT_LE(textPx + 2 * kMarginPx, widget->width())
        << widget->text().toStdString() << ": " << textPx << " px of text in a " << widget->width() << " px button";
  }
}
