#include <malloc.h>

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QString>
#include <memory>
#include <vector>

#include "runtime/picture.h"
#include "runtime/qt_internal.h"

namespace rt {

namespace {
// Pictures whose full-size pixels were decoded only to make scaled copies.
std::vector<const PictureData*> scaledOnly;

// Our pictures are PNG files: saying so spares Qt loading every image plugin to ask them.
struct PngReader : QImageReader {
  explicit PngReader(const QString& path) : QImageReader(path, "png") { setAutoDetectImageFormat(false); }
};
}  // namespace

QSize PictureData::size() const {
  if (!size_) size_ = PngReader(path).size();
  return *size_;
}

const QImage& PictureData::decoded() const {
  if (original_.isNull() && !isNull()) {
    QImage image = PngReader(path).read();
    const bool opaque = !image.hasAlphaChannel();
    original_ = image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  }
  return original_;
}

const QImage& PictureData::image() const {
  keepOriginal_ = true;
  return decoded();
}

const QImage& PictureData::scaledTo(int width, int height) const {
  if (width == size().width() && height == size().height()) return image();
  for (const Scaled& s : cache_) {
    if (s.width == width && s.height == height) return s.image;
  }
  const QImage& full = decoded();
  if (full.isNull()) return full;
  QImage scaled = full.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.format() != full.format()) scaled = scaled.convertToFormat(full.format());
  cache_.push_back({width, height, std::move(scaled)});
  if (!keepOriginal_) scaledOnly.push_back(this);
  return cache_.back().image;
}

void PictureData::releaseDecodedOriginals() {
  if (scaledOnly.empty()) return;
  for (const PictureData* data : scaledOnly) {
    if (!data->keepOriginal_) data->original_ = QImage();
  }
  scaledOnly.clear();
  // The decoded pixels were large blocks; give their pages back rather than keep them in the heap.
  malloc_trim(0);
}

Picture Picture::named(const std::string& name) {
  // Pictures are immutable, so one copy of each serves every program in the process.
  static QHash<QString, std::shared_ptr<const PictureData>> loaded;
  const QString key = QString::fromStdString(name);
  auto found = loaded.constFind(key);
  if (found != loaded.constEnd()) return Picture(*found);
  auto data = std::make_shared<PictureData>();
  data->name = name;
  data->path = QStringLiteral(":/pictures/%1.png").arg(key);
  if (!QFile::exists(data->path)) qWarning("picture %s is missing", name.c_str());
  loaded.insert(key, data);
  return Picture(data);
}

int Picture::widthPx() const { return data_ ? data_->size().width() : 0; }
int Picture::heightPx() const { return data_ ? data_->size().height() : 0; }
const std::string& Picture::name() const {
  static const std::string none;
  return data_ ? data_->name : none;
}

}  // namespace rt
