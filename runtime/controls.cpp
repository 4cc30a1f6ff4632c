/*
 * Implements the runtime's controls. Windowless controls compute their pixel bounds from twips and
 * paint themselves with the form's QPainter. Windowed controls copy geometry, visibility and their
 * own properties to a Qt widget. Timers restart their period when they become active or get a new
 * interval. Each property change reaches propertyChanging before it and propertyChanged after it;
 * these hooks are what repaint, update widgets and reschedule timers.
 */
#include "runtime/controls.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "runtime/form.h"
#include "runtime/program.h"
#include "runtime/qt_internal.h"
#include "runtime/scheduler.h"

namespace rt {

// lround rounds to the nearest pixel, with halves going away from zero.
int toPixels(float twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

// Controls ------------------------------------------------------------------------------------------

Control::~Control() = default;

// A change repaints what the control covered before and what it covers after.
void Control::propertyChanging() {
  if (form_) form_->invalidate(boundsPx());
}

void Control::propertyChanged() {
  if (form_) form_->invalidate(boundsPx());
}

PixelRect BoxControl::boxPx() const {
  const int x = toPixels(Left), y = toPixels(Top);
  // Each edge is rounded on its own and the size is the difference, so boxes that touch in twips
  // also touch in pixels.
  return {x, y, toPixels(Left + Width) - x, toPixels(Top + Height) - y};
}

// A hidden control has empty bounds, so changing it invalidates nothing.
PixelRect BoxControl::boundsPx() const { return Visible ? boxPx() : PixelRect{}; }

// The test is half-open in twips: the right and bottom edges are outside.
bool BoxControl::contains(float x, float y) const { return x >= Left && x < Left + Width && y >= Top && y < Top + Height; }

PixelRect Image::boundsPx() const {
  if (!Visible) return {};
  PixelRect r = boxPx();
  if (!Stretch) {
    // An image that is not stretched keeps the box's top-left corner but takes the picture's own
    // size.
    r.width = Picture.get().widthPx();
    r.height = Picture.get().heightPx();
  }
  return r;
}

void Image::paint(PaintContext& context) const {
  const PictureData* data = Picture.get().data();
  if (!data || data->isNull()) return;
  const PixelRect r = boundsPx();
  context.painter.drawImage(QPoint(r.x, r.y), Stretch ? data->scaledTo(r.width, r.height) : data->image());
}

void Label::paint(PaintContext& context) const {
  const QRect r = toQRect(boxPx());
  QPainter& p = context.painter;
  // BackStyle 0 paints no background, so what lies beneath shows through around the text.
  if (BackStyle != 0) p.fillRect(r, toQColor(BackColor));
  p.setFont(toQFont(Font));
  p.setPen(toQColor(ForeColor));
  p.drawText(r, kLabelTextFlags, QString::fromStdString(Caption));
}

void Shape::paint(PaintContext& context) const {
  const QRect r = toQRect(boxPx());
  QPainter& p = context.painter;
  if (Filled) p.fillRect(r, toQColor(BackColor));
  if (Outlined) {
    p.setPen(QPen(toQColor(BorderColor), 1));
    p.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the one-pixel outline inside r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
  }
}

PixelRect Line::boundsPx() const {
  if (!Visible) return {};
  const int x1 = toPixels(X1), y1 = toPixels(Y1), x2 = toPixels(X2), y2 = toPixels(Y2);
  // The pad covers half the pen width plus one pixel. For example, BorderWidth 5 gives a pad of 3,
  // so a horizontal line of 100 pixels gets bounds 107 wide and 7 high.
  const int pad = BorderWidth / 2 + 1;
  const int left = std::min(x1, x2) - pad, top = std::min(y1, y2) - pad;
  return {left, top, std::abs(x2 - x1) + 2 * pad + 1, std::abs(y2 - y1) + 2 * pad + 1};
}

void Line::paint(PaintContext& context) const {
  QPainter& p = context.painter;
  // The pen is at least 1 pixel wide, and flat caps stop the ends from reaching past the end
  // points.
  p.setPen(QPen(toQColor(BorderColor), std::max<int>(1, BorderWidth), Qt::SolidLine, Qt::FlatCap));
  p.drawLine(toPixels(X1), toPixels(Y1), toPixels(X2), toPixels(Y2));
}

// Windowed controls ---------------------------------------------------------------------------------

WindowedControl::WindowedControl() = default;
WindowedControl::~WindowedControl() = default;

void WindowedControl::propertyChanged() {
  // Before a widget exists, a change updates nothing.
  if (!widget_ || !widget_->widget) return;
  QWidget* w = widget_->widget;
  w->setGeometry(toQRect(boxPx()));
  w->setVisible(Visible);
  syncWidget();
}

void ProgressBar::syncWidget() {
  // The widget is taken to be a QProgressBar, and Min, Max and Value are truncated to int.
  auto* bar = static_cast<QProgressBar*>(widget()->widget.data());
  bar->setRange(static_cast<int>(Min), static_cast<int>(Max));
  bar->setValue(static_cast<int>(Value));
}

void CommandButton::syncWidget() {
  static_cast<QPushButton*>(widget()->widget.data())->setText(QString::fromStdString(Caption));
}

// Timers --------------------------------------------------------------------------------------------

Timer::~Timer() {
  // The timer is removed from the scheduler only if it was registered and the program still
  // exists.
  if (registered_ && Program::exists()) Program::current().scheduler().remove(*this);
}

void Timer::propertyChanging() {
  // The old state is recorded before the change, so propertyChanged can tell what changed.
  wasActive_ = active();
  oldInterval_ = Interval;
}

// Becoming active, or a new interval, starts the period afresh.
void Timer::propertyChanged() {
  // Any other change leaves the due time as it was. For example, Interval going from 0 to 1 makes
  // the timer due at now plus periodMs().
  if (registered_ && active() && (!wasActive_ || Interval != oldInterval_)) {
    dueMs_ = Program::current().scheduler().now() + periodMs();
  }
}

}  // namespace rt
