/*
 * Calls every picture function with fixed sizes to build the named list of pictures, then paints
 * that list onto one captioned contact sheet. drawAllPictures fixes the order, and
 * drawContactSheet keeps it: it places the pictures first, so it knows the sheet's height before
 * it creates the image.
 */
#include "pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace assetgen {

std::vector<Picture> drawAllPictures() {
  std::vector<Picture> all;
  all.push_back({"starfield", drawStarfield(453, 365)});
  all.push_back({"vortex-still", drawVortex(378, 383, 0)});
  // The animation frames come in slightly different sizes; each is drawn to fill its own frame.
  const QSize frames[kVortexFrames] = {{312, 302}, {339, 322}, {311, 305}, {343, 326},
                                       {305, 311}, {343, 315}, {311, 305}, {326, 321}};
  // Frame k is passed as the frame number, so the saved frames 0 to 7 form the vortex's seamless
  // loop even though their sizes differ.
  for (int k = 0; k < kVortexFrames; ++k)
    all.push_back({QString("vortex-%1").arg(k), drawVortex(frames[k].width(), frames[k].height(), k)});
  all.push_back({"explosion", drawExplosion(400, 400)});
  all.push_back({"starburst", drawStarburst(76, 74)});
  all.push_back({"ship-level", drawShip(85, 106, 0.0, 0.0)});
  all.push_back({"ship-right", drawShip(80, 106, 38.0, 0.0)});
  all.push_back({"ship-left", drawShip(79, 105, -38.0, 0.0)});
  all.push_back({"ship-diagonal", drawShip(96, 92, 0.0, 45.0)});
  all.push_back({"flame", drawFlame(45, 288)});
  all.push_back({"meteor", drawMeteor(262, 203)});
  for (int size : {32, 16}) {
    // The 32-pixel icons keep the plain name and the 16-pixel ones get a suffix, giving for
    // example "icon-eye" and "icon-eye-16".
    const QString suffix = size == 32 ? QString() : QString("-%1").arg(size);
    all.push_back({"icon-eye" + suffix, drawEyeIcon(size)});
    all.push_back({"icon-play" + suffix, drawPlayIcon(size)});
    all.push_back({"icon-pause" + suffix, drawPauseIcon(size)});
  }
  return all;
}

QImage drawContactSheet(const std::vector<Picture>& pictures) {
  constexpr int kSheetWidth = 1400, kGap = 16;
  QFont font("DejaVu Sans");
  font.setPixelSize(13);
  const QFontMetrics metrics(font);
  const int captionHeight = metrics.height() + 4;

  // Lay the pictures out in rows, left to right, before drawing anything.
  struct Placed {
    const Picture* picture;
    QString caption;
    QPoint at;
    int cellWidth;
  };
  std::vector<Placed> placed;
  int x = kGap, y = kGap, rowHeight = 0;
  for (const Picture& p : pictures) {
    const QString caption = QString("%1  %2x%3").arg(p.name).arg(p.image.width()).arg(p.image.height());
    // A cell is as wide as the image or its caption, whichever is wider, so a long caption under a
    // narrow icon cannot run into the next cell.
    const int cellWidth = std::max(p.image.width(), metrics.horizontalAdvance(caption));
    // The x > kGap test keeps a picture that is too wide for any row from starting an empty row;
    // it is placed alone at the left edge instead.
    if (x + cellWidth > kSheetWidth - kGap && x > kGap) {
      x = kGap;
      y += rowHeight + kGap;
      rowHeight = 0;
    }
    placed.push_back({&p, caption, QPoint(x, y), cellWidth});
    x += cellWidth + kGap;
    rowHeight = std::max(rowHeight, p.image.height() + captionHeight);
  }

  // By now y is the top of the last row, so adding that row's height and a margin gives the full
  // sheet height.
  QImage sheet(kSheetWidth, y + rowHeight + kGap, QImage::Format_RGB32);
  // Mid grey shows black backgrounds and transparent icons alike.
  sheet.fill(QColor(128, 128, 128));
  QPainter painter(&sheet);
  painter.setFont(font);
  painter.setPen(Qt::white);
  for (const Placed& p : placed) {
    const QImage& image = p.picture->image;
    painter.drawImage(p.at, image);
    painter.drawText(QRect(p.at.x(), p.at.y() + image.height() + 2, p.cellWidth, captionHeight),
                     Qt::AlignLeft | Qt::AlignTop, p.caption);
  }
  return sheet;
}

} // namespace assetgen
