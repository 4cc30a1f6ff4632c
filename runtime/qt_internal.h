#pragma once

// The runtime's Qt side, shared by its own sources, the integration tests and the benchmarks.
// The game never includes this.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/form.h"

class QKeyEvent;
class QMenuBar;

namespace rt {

// A picture is decoded when it is first drawn, not when a layout names it: a window opens sooner, and a
// picture that is never shown costs nothing. One that is only ever drawn stretched keeps its scaled
// copies alone; its full-size pixels are let go after the paint that scaled them.
struct PictureData {
  std::string name;
  QString path;  // the built-in resource

  // Read from the file's header on first use; empty when the picture could not be loaded.
  QSize size() const;
  bool isNull() const { return size().isEmpty(); }

  // The picture at its own size, decoded on first use and kept.
  const QImage& image() const;
  // The picture scaled to a size, made once per size and kept.
  const QImage& scaledTo(int width, int height) const;
  // Lets go of the full-size pixels that were decoded only to be scaled; a form calls it after painting.
  static void releaseDecodedOriginals();

 private:
  const QImage& decoded() const;

  struct Scaled {
    int width, height;
    QImage image;
  };
  mutable std::optional<QSize> size_;
  mutable QImage original_;
  mutable bool keepOriginal_ = false;
  mutable std::deque<Scaled> cache_;  // stable references while painting
};

struct PaintContext {
  QPainter& painter;
};

struct WidgetHandle {
  QPointer<QWidget> widget;
  ~WidgetHandle() { delete widget.data(); }
};

QColor toQColor(Colour colour);
QRect toQRect(const PixelRect& r);
const QFont& toQFont(const Font& font);
// A label's caption starts at its top left and wraps the words that do not fit on a line.
constexpr int kLabelTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

class ClientWidget;

// The top-level window of a form: its menu bar above the client area.
class FormWindowWidget : public QWidget {
 public:
  FormWindowWidget(Form& form, QWidget* parent = nullptr);
  Form& form;
  ClientWidget* client = nullptr;
  QMenuBar* menuBar = nullptr;
  bool shownBefore = false;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

class ClientWidget : public QWidget {
 public:
  ClientWidget(Form& form, QWidget* parent);

  // Marks an area for the next repaintChanged(); nothing while the window is hidden.
  void invalidate(const QRect& area);
  void paintChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void paintForm(QPainter& painter, const QRect& area);

  Form& form_;
  Control* pressed_ = nullptr;
  QRegion changed_;
};

// Paints what handlers changed on every window, at once. Unlike QWidget::update, this posts nothing, so
// the event loop wakes up no extra time for a frame.
void repaintChanged();

struct FormWindow {
  FormWindowWidget* widget = nullptr;  // owned here; deleted with the form
  ~FormWindow();
};

// Renders a form's client area, windowless controls and windowed ones, into an image.
QImage renderClient(const Form& form);

// Queues what a window event does for the program's next dispatch, where its handlers run in turn.
void postInput(std::function<void()> event);

// Maps a Qt key to the virtual-key code the game reads; 0 for keys it has no code for.
int16_t virtualKeyCode(int qtKey);
// The same for a key event, whose key keeps its code under a keyboard layout of another script.
int16_t virtualKeyCode(const QKeyEvent&);

// Routes key events of every form window while the returned object lives: key preview, Enter, Space, Esc,
// and repeats as presses only.
std::unique_ptr<QObject> routeKeys();

}  // namespace rt
