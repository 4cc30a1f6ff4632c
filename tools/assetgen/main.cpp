// quarnix-assetgen draws every picture and synthesises every sound the game uses.
//
//   quarnix-assetgen <pictures-dir> <sounds-dir> <contact-sheet.png>
//
// Pictures are written as <pictures-dir>/<name>.png, the sounds as
// <sounds-dir>/trumpet.wav and <sounds-dir>/explosion-02.wav, and a contact
// sheet showing all pictures to <contact-sheet.png>. Directories are created as
// needed. The output depends only on this program: every random choice comes
// from a fixed seed, so two runs write identical files.
#include "pictures.h"
#include "sounds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "quarnix-assetgen: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

bool savePng(const QImage& image, const QString& path) {
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "quarnix-assetgen: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quarnix-assetgen <pictures-dir> <sounds-dir> <contact-sheet.png>\n");
    return 2;
  }
  // Captions need fonts, and fonts need a GUI application; the offscreen
  // platform gives one without a display, the same way on every machine.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  const QString picturesDir = QString::fromLocal8Bit(argv[1]);
  const QString soundsDir = QString::fromLocal8Bit(argv[2]);
  const QString sheetPath = QString::fromLocal8Bit(argv[3]);
  for (const QString& dir : {picturesDir, soundsDir, QFileInfo(sheetPath).absolutePath()}) {
    if (!QDir().mkpath(dir)) {
      std::fprintf(stderr, "quarnix-assetgen: cannot create %s\n", qPrintable(dir));
      return 1;
    }
  }

  bool ok = true;
  const std::vector<assetgen::Picture> pictures = assetgen::drawAllPictures();
  for (const assetgen::Picture& p : pictures)
    ok &= savePng(p.image, picturesDir + "/" + p.name + ".png");
  ok &= savePng(assetgen::drawContactSheet(pictures), sheetPath);

  ok &= writeFile(soundsDir + "/trumpet.wav", assetgen::wavFile(assetgen::synthTrumpet(), assetgen::kSampleRate));
  ok &=
      writeFile(soundsDir + "/explosion-02.wav", assetgen::wavFile(assetgen::synthExplosion(), assetgen::kSampleRate));
  return ok ? 0 : 1;
}
