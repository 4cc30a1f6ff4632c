#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/controls.h"

namespace rt {

struct FormWindow;

struct TwipPoint {
  float x = 0, y = 0;
};

struct FormSettings {
  std::string caption;
  float clientWidth = 0;   // twips, below the menu bar
  float clientHeight = 0;  // twips
  // Where the client area's top-left corner first shows on the screen; centred when not given.
  std::optional<TwipPoint> clientPosition = std::nullopt;
  Colour backColor = 0x8000000F;
  std::string picture;     // background, drawn unscaled at the top-left corner; empty for none
  bool keyPreview = false;
  bool closeEndsProgram = false;  // closing through the window manager: end, or only hide
};

// A window of the game. Each window class has one instance, made by rt::instance<T>() on first use.
class Form : public PropertyOwner {
 public:
  explicit Form(FormSettings settings);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;
  virtual ~Form();

  Property<bool> Visible{this, false};
  Property<bool> Enabled{this, true};

  virtual void Form_Load() {}
  virtual void Form_KeyDown(int16_t /*KeyCode*/, int16_t /*Shift*/) {}
  virtual void Form_KeyUp(int16_t /*KeyCode*/, int16_t /*Shift*/) {}

  // Input as the runtime delivers it; the Qt layer and the tests' scripts both come through here.
  void keyDown(int16_t keyCode, int16_t shift);  // a press or an automatic repeat
  void keyUp(int16_t keyCode, int16_t shift);
  void clickAt(float xTwips, float yTwips);      // the topmost visible windowless control there
  void openMenu();                               // the menu's own click
  void chooseMenuItem(MenuItem&);
  void requestClose();                           // the window manager's close

  const FormSettings& settings() const { return settings_; }
  // Windowless and windowed controls in drawing order: the first is drawn on top.
  const std::vector<Control*>& controls() const { return controls_; }
  Control* controlAt(float xTwips, float yTwips) const;
  Menu* menu() const { return menu_; }
  FormWindow* window() const { return window_.get(); }

  // Paints the client area's windowless controls back to front; reads state only.
  void paint(PaintContext&, const PixelRect& area) const;
  void invalidate(const PixelRect& area);

 protected:
  // Layout builders. Each window's table calls them in drawing order, first listed on top.
  void image(Image&, float left, float top, float width, float height, bool visible, bool stretch,
             const std::string& picture);
  void label(Label&, float left, float top, float width, float height, bool visible, std::string caption,
             Colour foreColor, Colour backColor, int16_t backStyle, rt::Font font);
  void shape(Shape&, float left, float top, float width, float height, bool visible, Colour backColor,
             Colour borderColor, bool filled, bool outlined);
  void line(Line&, float x1, float y1, float x2, float y2, bool visible, Colour colour, int16_t widthPx);
  void progressBar(ProgressBar&, float left, float top, float width, float height, bool visible, float min,
                   float max);
  void button(CommandButton&, float left, float top, float width, float height, std::string caption,
              int16_t tabIndex, bool isDefault, bool isCancel);
  void timer(Timer&, int32_t interval, bool enabled);
  void menu(Menu&, std::initializer_list<MenuItem*> items);

 private:
  void propertyChanged() override;
  void place(Control&);
  void placeBox(BoxControl&, float left, float top, float width, float height, bool visible);

  FormSettings settings_;
  Picture background_;
  std::vector<Control*> controls_;
  Menu* menu_ = nullptr;
  std::vector<MenuItem*> menuItems_;
  std::unique_ptr<FormWindow> window_;
};

}  // namespace rt
