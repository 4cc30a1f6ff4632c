#include <QHash>
#include <QString>
#include <memory>

#include "runtime/picture.h"
#include "runtime/qt_internal.h"

namespace rt {

const QImage& PictureData::scaledTo(int width, int height) const {
  if (image.isNull() || (width == image.width() && height == image.height())) return image;
  for (const Scaled& s : cache_) {
    if (s.width == width && s.height == height) return s.image;
  }
  QImage scaled = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  cache_.push_back({width, height, std::move(scaled)});
  return cache_.back().image;
}

Picture Picture::named(const std::string& name) {
  // Pictures are immutable, so one copy of each serves every program in the process.
  static QHash<QString, std::shared_ptr<const PictureData>> loaded;
  const QString key = QString::fromStdString(name);
  auto found = loaded.constFind(key);
  if (found != loaded.constEnd()) return Picture(*found);
  auto data = std::make_shared<PictureData>();
  data->name = name;
  QImage image(QStringLiteral(":/pictures/%1.png").arg(key));
  if (!image.isNull()) {
    data->opaque = !image.hasAlphaChannel();
    data->image = image.convertToFormat(data->opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  } else {
    qWarning("picture %s is missing", name.c_str());
  }
  loaded.insert(key, data);
  return Picture(data);
}

int Picture::widthPx() const { return data_ ? data_->image.width() : 0; }
int Picture::heightPx() const { return data_ ? data_->image.height() : 0; }
const std::string& Picture::name() const {
  static const std::string none;
  return data_ ? data_->name : none;
}

}  // namespace rt
