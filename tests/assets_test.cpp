// Checks the generated assets the way the game uses them: pictures from the
// compiled-in resources, sounds from the sounds folder beside the executable.
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

// One row per generated picture, with the pixel size it must have.
struct PictureCase {
  const char* name;
  int width, height;
  bool icon; // Icons have a transparent background; everything else is opaque on black.
};

// The same table sets how many files the generator test expects.
const PictureCase kPictures[] = {
    {"starfield", 453, 365, false},   {"vortex-still", 378, 383, false}, {"vortex-0", 312, 302, false},
    {"vortex-1", 339, 322, false},    {"vortex-2", 311, 305, false},     {"vortex-3", 343, 326, false},
    {"vortex-4", 305, 311, false},    {"vortex-5", 343, 315, false},     {"vortex-6", 311, 305, false},
    {"vortex-7", 326, 321, false},    {"explosion", 400, 400, false},    {"starburst", 76, 74, false},
    {"ship-level", 85, 106, false},   {"ship-right", 80, 106, false},    {"ship-left", 79, 105, false},
    {"ship-diagonal", 96, 92, false}, {"flame", 45, 288, false},         {"meteor", 262, 203, false},
    {"icon-eye", 32, 32, true},       {"icon-play", 32, 32, true},       {"icon-pause", 32, 32, true},
    {"icon-eye-16", 16, 16, true},    {"icon-play-16", 16, 16, true},    {"icon-pause-16", 16, 16, true},
};

// Reads from the compiled-in Qt resources; a missing name gives a null image.
QImage loadPicture(const QString& name) { return QImage(":/pictures/" + name + ".png"); }

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, LoadsFromResourcesAtItsSize) {
  const PictureCase& c = GetParam();
  const QImage image = loadPicture(c.name);
  ASSERT_FALSE(image.isNull()) << c.name;
  EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.name;
}

TEST_P(PictureTest, IconsAreTransparentAroundAndOtherPicturesOpaqueOnBlack) {
  const PictureCase& c = GetParam();
  // Converting to ARGB32 makes qAlpha meaningful whatever format the file was stored in.
  const QImage image = loadPicture(c.name).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(image.isNull());
  int transparent = 0, opaque = 0;
  double borderLight = 0.0;
  int borderPixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      transparent += qAlpha(p) == 0;
      opaque += qAlpha(p) == 255;
      // Only the outer ring of pixels counts toward the border: 60 pixels on a 16 by 16 icon.
      if (x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1) {
        borderLight += qGray(p);
        ++borderPixels;
      }
    }
  }
  if (c.icon) {
    EXPECT_GT(transparent, 0) << c.name;
    // The top-left corner must be fully transparent.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << c.name << ": the corner should show what is behind the icon";
    EXPECT_GT(opaque, 0) << c.name << ": the icon draws nothing";
  } else {
    // Every pixel of a non-icon picture must be fully opaque.
    EXPECT_EQ(opaque, image.width() * image.height()) << c.name;
    // The border's mean grey level, out of 255, must stay below 20.
    EXPECT_LT(borderLight / borderPixels, 20.0) << c.name << ": the background should be black";
  }
}

// Names each case after its picture, with dashes turned into underscores, as in vortex_0, since
// test names allow only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllPictures, PictureTest, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(PictureContent, StarfieldHasOneClearlyRedStar) {
  const QImage sky = loadPicture("starfield");
  int red = 0, white = 0;
  for (int y = 0; y < sky.height(); ++y) {
    for (int x = 0; x < sky.width(); ++x) {
      const QColor c = sky.pixelColor(x, y);
      // A pixel counts as red when red is strong while green and blue are weak.
      red += c.red() > 200 && c.green() < 110 && c.blue() < 110;
      // A pixel counts as white when it is bright and its three channels lie within 60 of one
      // another.
      white += c.red() > 150 && std::abs(c.red() - c.blue()) < 60 && std::abs(c.red() - c.green()) < 60;
    }
  }
  EXPECT_GE(red, 6) << "the red star should be more than a speck";
  EXPECT_GE(white, 100) << "the sky should hold many white stars";
}

// The pause icon is two bars lying one above the other: some row across the
// middle of the icon is empty while rows above and below are drawn.
TEST(PictureContent, PauseIconBarsAreHorizontal) {
  for (const char* name : {"icon-pause", "icon-pause-16"}) {
    const QImage icon = loadPicture(name).convertToFormat(QImage::Format_ARGB32);
    auto rowCoverage = [&](int y) {
      int drawn = 0;
      for (int x = 0; x < icon.width(); ++x)
        drawn += qAlpha(icon.pixel(x, y)) > 128;
      return drawn;
    };
    const int h = icon.height();
    int emptyMiddle = 0;
    // Searches the rows from 3/8 to 5/8 of the height for an empty one: rows 12 to 20 on the
    // 32-pixel icon, 6 to 10 on the 16-pixel one.
    for (int y = h * 3 / 8; y <= h * 5 / 8; ++y)
      emptyMiddle += rowCoverage(y) == 0;
    EXPECT_GT(emptyMiddle, 0) << name << ": no gap between the bars";
    // On the 32-pixel icon, row 8 must have more than 16 drawn pixels.
    EXPECT_GT(rowCoverage(h / 4), icon.width() / 2) << name << ": the upper bar should span the icon";
    EXPECT_GT(rowCoverage(h * 3 / 4), icon.width() / 2) << name << ": the lower bar should span the icon";
  }
}

TEST(PictureContent, EyeIconHasABlueIris) {
  // The point at 21, 16 on the 32-pixel eye icon.
  const QColor centre = loadPicture("icon-eye").pixelColor(21, 16);
  EXPECT_GT(centre.blue(), centre.red() + 60) << "just right of the pupil should be iris blue";
}

// The frames are shown stretched into one box, so the vortex must reach the
// same share of every frame: its glow, weighted by brightness, lies at the
// same distance from the centre measured in halves of the frame's sides.
TEST(PictureContent, VortexFillsEachFrameAlike) {
  // The brightness-weighted mean distance from the centre, with each axis scaled so an edge
  // midpoint lies at 1 and a corner at about 1.41.
  auto meanReach = [](const QImage& image) {
    double weighted = 0.0, total = 0.0;
    const double hx = image.width() / 2.0, hy = image.height() / 2.0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const double light = qGray(image.pixel(x, y));
        weighted += light * std::hypot((x + 0.5 - hx) / hx, (y + 0.5 - hy) / hy);
        total += light;
      }
    }
    return weighted / total;
  };
  const double still = meanReach(loadPicture("vortex-still"));
  EXPECT_GT(still, 0.3) << "the vortex should fill its frame";
  for (int k = 0; k < 8; ++k) {
    const QString name = QString("vortex-%1").arg(k);
    // Every frame's reach must lie within 4% of the still picture's.
    EXPECT_NEAR(meanReach(loadPicture(name)), still, still * 0.04) << name.toStdString();
  }
}

// The parts of a PCM wave file that the sound test checks.
struct Wav {
  int channels = 0, sampleRate = 0, bitsPerSample = 0;
  QByteArray data;
};

// Walks the RIFF chunks rather than assuming a fixed header layout.
std::optional<Wav> parseWav(const QByteArray& bytes) {
  if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE")
    return std::nullopt;
  // The RIFF size must equal the file length minus its 8-byte header: a 1000-byte file must state
  // 992.
  if (qFromLittleEndian<quint32>(bytes.constData() + 4) != quint32(bytes.size() - 8))
    return std::nullopt;
  Wav wav;
  bool haveFormat = false, haveData = false;
  qsizetype at = 12;
  while (at + 8 <= bytes.size()) {
    const QByteArray id = bytes.mid(at, 4);
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    const char* body = bytes.constData() + at + 8;
    // A chunk whose stated size runs past the end makes the whole file invalid.
    if (at + 8 + qsizetype(size) > bytes.size())
      return std::nullopt;
    if (id == "fmt ") {
      if (size < 16 || qFromLittleEndian<quint16>(body) != 1) // 1 is plain PCM.
        return std::nullopt;
      wav.channels = qFromLittleEndian<quint16>(body + 2);
      wav.sampleRate = int(qFromLittleEndian<quint32>(body + 4));
      const quint32 byteRate = qFromLittleEndian<quint32>(body + 8);
      const quint16 blockAlign = qFromLittleEndian<quint16>(body + 12);
      wav.bitsPerSample = qFromLittleEndian<quint16>(body + 14);
      // The fields must agree: 2 channels of 16 bits give a block of 4 bytes and, at 44100 Hz, a
      // byte rate of 176400.
      if (blockAlign != wav.channels * wav.bitsPerSample / 8 || byteRate != quint32(wav.sampleRate) * blockAlign)
        return std::nullopt;
      haveFormat = true;
    } else if (id == "data") {
      wav.data = bytes.mid(at + 8, size);
      haveData = true;
    }
    // Moves to the next chunk, past the pad byte that follows an odd-sized body.
    at += 8 + size + (size & 1);
  }
  if (!haveFormat || !haveData)
    return std::nullopt;
  return wav;
}

class SoundTest : public testing::TestWithParam<const char*> {};

TEST_P(SoundTest, IsAOneSecondish16BitPcmWavWithoutClipping) {
  // Reads the sound from the sounds folder beside the test executable.
  QFile file(QCoreApplication::applicationDirPath() + "/sounds/" + GetParam());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  const std::optional<Wav> wav = parseWav(file.readAll());
  ASSERT_TRUE(wav.has_value()) << "not a well-formed PCM WAV";
  EXPECT_EQ(wav->bitsPerSample, 16);
  EXPECT_TRUE(wav->channels == 1 || wav->channels == 2) << wav->channels;
  EXPECT_TRUE(wav->sampleRate == 22050 || wav->sampleRate == 44100) << wav->sampleRate;

  // 16-bit samples take 2 bytes per channel: 88200 bytes of mono sound are 44100 frames, which
  // last 2 seconds at 22050 Hz.
  const qsizetype frames = wav->data.size() / (2 * wav->channels);
  const double seconds = double(frames) / wav->sampleRate;
  EXPECT_GE(seconds, 0.5);
  EXPECT_LE(seconds, 2.0);

  int peak = 0;
  // The peak is the largest magnitude over every little-endian 16-bit sample, taken across all
  // channels together.
  for (qsizetype i = 0; i + 1 < wav->data.size(); i += 2)
    peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(wav->data.constData() + i))));
  // Loud, but with headroom: about -1 dBFS at the peak.
  EXPECT_GT(peak, 32767 * 0.7);
  EXPECT_LT(peak, 32767 * 0.97);
}

// Names each case after the file name up to its first dash or dot, so trumpet.wav gives trumpet
// and explosion-02.wav gives explosion.
INSTANTIATE_TEST_SUITE_P(GameSounds, SoundTest, testing::Values("trumpet.wav", "explosion-02.wav"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, std::string(info.param).find_first_of("-."));
                         });

// A path set at build time through QUARNIX_ASSETGEN takes precedence over the folder of the test
// executable.
QString generatorPath() {
#ifdef QUARNIX_ASSETGEN
  return QStringLiteral(QUARNIX_ASSETGEN);
#else
  // Every executable of the build is placed in the same folder.
  return QCoreApplication::applicationDirPath() + "/quarnix-assetgen";
#endif
}

// Runs the generator into `dir` and returns every file it wrote, by relative path.
QMap<QString, QByteArray> generateInto(const QString& dir) {
  QProcess generator;
  // The generator takes the pictures folder, the sounds folder and the contact sheet's path as
  // arguments.
  generator.start(generatorPath(), {dir + "/pictures", dir + "/sounds", dir + "/contact-sheet.png"});
  // Allows the generator up to 120 seconds to finish.
  EXPECT_TRUE(generator.waitForFinished(120000)) << generator.errorString().toStdString();
  EXPECT_EQ(generator.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
  QMap<QString, QByteArray> files;
  // The "." entry collects files written straight into the folder, so the contact sheet is listed
  // as ./contact-sheet.png.
  for (const char* sub : {"pictures", "sounds", "."}) {
    for (const QFileInfo& info : QDir(dir + "/" + sub).entryInfoList(QDir::Files)) {
      QFile f(info.filePath());
      if (f.open(QIODevice::ReadOnly))
        files.insert(QString(sub) + "/" + info.fileName(), f.readAll());
    }
  }
  return files;
}

TEST(Generator, WritesTheSameBytesEveryRun) {
  QTemporaryDir first, second;
  ASSERT_TRUE(first.isValid() && second.isValid());
  const QMap<QString, QByteArray> a = generateInto(first.path());
  const QMap<QString, QByteArray> b = generateInto(second.path());

  // 24 pictures, 2 sounds and the contact sheet make 27 files.
  EXPECT_EQ(a.size(), qsizetype(std::size(kPictures)) + 3) << "every picture, two sounds and the contact sheet";
  for (const PictureCase& c : kPictures)
    EXPECT_TRUE(a.contains(QString("pictures/%1.png").arg(c.name))) << c.name;
  // With the two lists of files checked equal, each file's bytes must then match between the two
  // runs.
  ASSERT_EQ(a.keys(), b.keys());
  for (auto it = a.cbegin(); it != a.cend(); ++it)
    EXPECT_TRUE(it.value() == b.value(it.key())) << it.key().toStdString() << " differs between runs";
}

} // namespace
