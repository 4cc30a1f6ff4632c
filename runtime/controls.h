#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/picture.h"
#include "runtime/property.h"

namespace rt {

// Colours as the game writes them: &H00BBGGRR&, or &H800000nn& for system colour nn.
using Colour = uint32_t;

// Positions and sizes are twips; 15 twips make one pixel at 96 dpi.
constexpr float kTwipsPerPixel = 15.0f;

class Form;
class Scheduler;
struct PaintContext;
struct WidgetHandle;

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

int toPixels(float twips);

// Anything placed on a form. Windowless controls are painted by their form; windowed ones own a widget.
class Control : public PropertyOwner {
 public:
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control();

  Property<bool> Visible{this, true};

  Form* form() const { return form_; }

  // What the control covers on its form, in pixels; empty when hidden.
  virtual PixelRect boundsPx() const = 0;
  virtual void paint(PaintContext&) const {}
  virtual bool windowed() const { return false; }
  // Runs the control's click event, if it has one.
  virtual void click() {}

 protected:
  Control() = default;
  void propertyChanging() override;
  void propertyChanged() override;

 private:
  friend class Form;
  Form* form_ = nullptr;
};

// A control with a rectangle: Left, Top, Width, Height.
class BoxControl : public Control {
 public:
  Property<float> Left{this, 0};
  Property<float> Top{this, 0};
  Property<float> Width{this, 0};
  Property<float> Height{this, 0};

  PixelRect boxPx() const;
  PixelRect boundsPx() const override;
  bool contains(float xTwips, float yTwips) const;
};

class Image : public BoxControl {
 public:
  Property<rt::Picture> Picture{this, rt::Picture{}};
  Property<bool> Stretch{this, true};
  std::function<void()> Click;

  PixelRect boundsPx() const override;
  void paint(PaintContext&) const override;
  void click() override {
    if (Click) Click();
  }
};

struct Font {
  std::string name;
  float points = 8.25f;
  bool bold = false;
  bool italic = false;
};

class Label : public BoxControl {
 public:
  Property<std::string> Caption{this, {}};
  Property<Colour> ForeColor{this, 0x80000012};
  Property<Colour> BackColor{this, 0x8000000F};
  Property<int16_t> BackStyle{this, 1};  // 0 transparent, 1 opaque
  rt::Font Font;

  void paint(PaintContext&) const override;
};

// A rectangle, filled with BackColor when Filled, outlined in BorderColor when Outlined.
class Shape : public BoxControl {
 public:
  Property<Colour> BackColor{this, 0x00FFFFFF};
  Property<Colour> BorderColor{this, 0x80000008};
  bool Filled = false;
  bool Outlined = true;

  void paint(PaintContext&) const override;
};

class Line : public Control {
 public:
  Property<float> X1{this, 0};
  Property<float> Y1{this, 0};
  Property<float> X2{this, 0};
  Property<float> Y2{this, 0};
  Property<Colour> BorderColor{this, 0x80000008};
  Property<int16_t> BorderWidth{this, 1};  // pixels

  PixelRect boundsPx() const override;
  void paint(PaintContext&) const override;
};

// Controls with a window of their own are drawn above every windowless control.
class WindowedControl : public BoxControl {
 public:
  WindowedControl();
  ~WindowedControl() override;
  bool windowed() const override { return true; }
  WidgetHandle* widget() const { return widget_.get(); }

 protected:
  void propertyChanging() override {}
  void propertyChanged() override;
  virtual void syncWidget() = 0;

 private:
  friend class Form;
  std::unique_ptr<WidgetHandle> widget_;
};

class ProgressBar : public WindowedControl {
 public:
  Property<float> Value{this, 0};
  Property<float> Min{this, 0};
  Property<float> Max{this, 100};

 protected:
  void syncWidget() override;
};

class CommandButton : public WindowedControl {
 public:
  Property<std::string> Caption{this, {}};
  int16_t TabIndex = 0;
  bool Default = false;
  bool Cancel = false;
  std::function<void()> Click;

  void click() override {
    if (Click) Click();
  }

 protected:
  void syncWidget() override;
};

class MenuItem {
 public:
  explicit MenuItem(std::string caption) : Caption(std::move(caption)) {}
  const std::string Caption;  // '&' marks the access key
  std::function<void()> Click;
};

class Menu {
 public:
  explicit Menu(std::string caption) : Caption(std::move(caption)) {}
  const std::string Caption;
  // Runs as the menu opens, before its items show.
  std::function<void()> Click;
};

// Ticks while Enabled and Interval > 0, at most once every max(Interval, kMinimumTickMs) ms.
constexpr int32_t kMinimumTickMs = 16;

class Timer : public PropertyOwner {
 public:
  Timer() = default;
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  Property<int32_t> Interval{this, 0};
  Property<bool> Enabled{this, true};
  std::function<void()> Tick;
  // True while a tick would change nothing. The program doesn't wake up for such a timer; its ticks go
  // on being counted as if each had come, so that the first one that matters comes on time.
  std::function<bool()> Idle;

  bool active() const { return Enabled && Interval > 0; }
  int32_t periodMs() const { return Interval > kMinimumTickMs ? Interval.get() : kMinimumTickMs; }
  uint64_t dueMs() const { return dueMs_; }

 private:
  friend class Scheduler;
  void propertyChanging() override;
  void propertyChanged() override;

  bool wasActive_ = false;
  int32_t oldInterval_ = 0;
  bool running_ = false;
  bool registered_ = false;
  bool idleInWait_ = false;
  uint64_t dueMs_ = 0;
};

}  // namespace rt
