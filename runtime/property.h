#pragma once

#include <utility>

namespace rt {

// Whatever owns properties hears about every change, before and after, so it can repaint the old and
// the new look, re-arm a timer or update a widget.
class PropertyOwner {
 public:
  virtual void propertyChanging() {}
  virtual void propertyChanged() = 0;

 protected:
  ~PropertyOwner() = default;
};

// A control property read and written by name, as the game code does: `imgYou.Left = imgYou.Left + 150;`.
// Writing the value it already holds is not a change.
template <class T>
class Property {
 public:
  Property(PropertyOwner* owner, T initial) : owner_(owner), value_(std::move(initial)) {}
  Property(const Property&) = delete;

  operator const T&() const { return value_; }
  const T& get() const { return value_; }

  Property& operator=(T v) {
    if (!(value_ == v)) {
      owner_->propertyChanging();
      value_ = std::move(v);
      owner_->propertyChanged();
    }
    return *this;
  }
  Property& operator=(const Property& other) { return *this = T(other.value_); }

  // Sets the value without telling the owner; only for building a layout.
  void initialize(T v) { value_ = std::move(v); }

 private:
  PropertyOwner* owner_;
  T value_;
};

}  // namespace rt
