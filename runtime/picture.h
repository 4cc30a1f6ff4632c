#pragma once

#include <memory>
#include <string>

namespace rt {

struct PictureData;

// A shared, immutable picture. Assigning one control's picture to another copies a handle, not pixels.
class Picture {
 public:
  Picture() = default;

  // Loads one of the game's built-in pictures by name ("ship-level", "icon-eye", ...).
  // An unknown name is a programming error and ends the program at start-up with a message.
  static Picture named(const std::string& name);

  bool isNull() const { return !data_; }
  int widthPx() const;
  int heightPx() const;
  const std::string& name() const;
  const PictureData* data() const { return data_.get(); }

  friend bool operator==(const Picture& a, const Picture& b) { return a.data_ == b.data_; }

 private:
  explicit Picture(std::shared_ptr<const PictureData> data) : data_(std::move(data)) {}
  std::shared_ptr<const PictureData> data_;
};

}  // namespace rt
