/*
 * Builds each game window on Qt and links it to the runtime. The layout builders register controls
 * in drawing order, create real widgets for buttons and progress bars, and connect Qt signals so
 * that clicks, menu openings and window closes are posted to the scheduler instead of running
 * inside Qt's handlers. Drawing goes the other way: Form::invalidate gathers changed rectangles
 * per client widget, repaintChanged draws them straight into the window's backing store, and
 * Form::paint lays the background and the windowless controls back to front. Helpers turn the
 * game's colours and fonts into Qt ones, with fonts cached.
 */
#include "runtime/form.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <map>
#include <tuple>

#include "runtime/program.h"
#include "runtime/qt_internal.h"
#include "runtime/scheduler.h"
#include "runtime/services.h"

namespace rt {

// Every input event goes through the current program's scheduler queue, so game code runs later
// and never inside the Qt event handler that saw the input.
void postInput(std::function<void()> event) { Program::current().scheduler().post(std::move(event)); }

// Colours, fonts, rectangles ------------------------------------------------------------------------

QColor toQColor(Colour colour) {
  // The high bit marks a system colour whose index is the low byte: 0x8000000F gives button-face
  // grey, and 0x80000012 falls through to black.
  if (colour & 0x80000000u) {
    // System colours: the few the game's layouts use, in the classic desktop scheme.
    switch (colour & 0xFFu) {
      case 0x05: return QColor(255, 255, 255);  // window background
      case 0x0F: return QColor(192, 192, 192);  // button face
      default: return QColor(0, 0, 0);          // menu text, window text and the rest
    }
  }
  // Plain colours keep red in the low byte, so 0x000000FF gives QColor(255, 0, 0) and 0x00FF0000
  // gives blue.
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QRect toQRect(const PixelRect& r) { return QRect(r.x, r.y, r.width, r.height); }

namespace {

// Sizes in points are for a 96 dpi screen, whatever the one at hand.
int pixelSize(float points) { return std::max(1, static_cast<int>(std::lround(points * 96.0f / 72.0f))); }

// The old desktop's button face at its default size, 8.25 points, in free narrow faces: the platform's
// own is too wide for these buttons.
QFont buttonFont() {
  QFont f;
  f.setFamilies({"Nimbus Sans", "Liberation Sans", "DejaVu Sans"});
  f.setStyleHint(QFont::SansSerif);
  // 8.25 points become lround(8.25 * 96 / 72) = 11 pixels.
  f.setPixelSize(pixelSize(8.25f));
  return f;
}

}  // namespace

const QFont& toQFont(const Font& font) {
  // Keyed on every Font field. The returned references stay valid because std::map never moves its
  // elements and nothing is ever erased here.
  static std::map<std::tuple<std::string, float, bool, bool>, QFont> fonts;
  // The substitutions are registered once, on the first call, before any QFont is built from a
  // layout's font name.
  static const bool substituted = [] {
    // Free look-alikes of the faces the layouts name; fontconfig falls back further when they are missing.
    QFont::insertSubstitutions("Playbill", {"Yanone Kaffeesatz", "DejaVu Sans Condensed"});
    QFont::insertSubstitutions("Terminal", {"Liberation Mono", "DejaVu Sans Mono"});
    QFont::insertSubstitutions("System", {"Nimbus Sans Narrow", "DejaVu Sans Condensed"});
    return true;
  }();
  (void)substituted;
  const auto key = std::make_tuple(font.name, font.points, font.bold, font.italic);
  auto found = fonts.find(key);
  if (found != fonts.end()) return found->second;
  QFont f(QString::fromStdString(font.name));
  // Terminal gets a fixed-pitch hint, so that any fallback face stays monospaced.
  f.setStyleHint(font.name == "Terminal" ? QFont::TypeWriter : QFont::SansSerif);
  f.setPixelSize(pixelSize(font.points));
  f.setBold(font.bold);
  f.setItalic(font.italic);
  return fonts.emplace(key, f).first->second;
}

// Widgets -------------------------------------------------------------------------------------------

FormWindowWidget::FormWindowWidget(Form& f, QWidget* parent) : QWidget(parent, Qt::Window), form(f) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  client = new ClientWidget(form, this);
  layout->addWidget(client);
  // SetFixedSize makes the window take its layout's size hint: the fixed client plus any menu bar,
  // and no resizing.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void FormWindowWidget::closeEvent(QCloseEvent* event) {
  // The close is refused here. The posted requestClose later decides whether to end the program or
  // only hide the window.
  event->ignore();
  Form* f = &form;
  postInput([f] { f->requestClose(); });
}

ClientWidget::ClientWidget(Form& form, QWidget* parent) : QWidget(parent), form_(form) {
  // The client's pixel size comes from the form's twip settings, e.g. 4800 twips wide gives 320
  // pixels.
  setFixedSize(toPixels(form.settings().clientWidth), toPixels(form.settings().clientHeight));
  // paintForm fills every pixel of the area it is given, so Qt need not clear the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Lets a form without buttons take the keyboard focus. Placing a button turns this off again.
  setFocusPolicy(Qt::StrongFocus);
}

void ClientWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  paintForm(painter, event->rect());
}

void ClientWidget::paintForm(QPainter& painter, const QRect& area) {
  PaintContext context{painter};
  form_.paint(context, {area.x(), area.y(), area.width(), area.height()});
}

namespace {
// QPointer entries read as null once their widget is destroyed, and repaintChanged skips them.
std::vector<QPointer<ClientWidget>> changedWidgets;
}  // namespace

void ClientWidget::invalidate(const QRect& area) {
  // Painting reaches no further than the client area: above it lies the menu bar.
  const QRect inside = area & rect();
  if (!isVisible() || inside.isEmpty()) return;
  // A widget joins the list only when its region goes from empty to non-empty, so it appears at
  // most once per frame.
  if (changed_.isEmpty()) changedWidgets.emplace_back(this);
  changed_ += inside;
  // Far apart areas stay apart, so that little is sent to the display; many are sent as one.
  if (changed_.rectCount() > 8) changed_ = changed_.boundingRect();
}

void repaintChanged() {
  // The list is swapped out first, so anything invalidated while painting lands in a fresh list
  // for the next frame.
  auto widgets = std::exchange(changedWidgets, {});
  for (ClientWidget* w : widgets) {
    if (w) w->paintChanged();
  }
}

// Straight into the window's backing store, then onto the screen, as Qt's own repaint does but without
// a paint event's setup, which is a good part of an idle frame's cost. Child widgets (buttons, bars)
// keep their pixels. A window that is not on the screen yet is left to Qt.
void ClientWidget::paintChanged() {
  // The region is taken and cleared even when nothing gets painted, so stale areas do not pile up.
  QRegion area = std::exchange(changed_, {});
  if (!isVisible()) return;
  QWidget* top = window();
  QWindow* handle = top->windowHandle();
  QBackingStore* store = top->backingStore();
  if (!handle || !handle->isExposed() || !store) {
    // Falls back to an ordinary paint event, which paintEvent handles later.
    update(area);
    return;
  }
  for (QObject* child : children()) {
    // Areas under visible child widgets are cut out, so this drawing never covers their pixels.
    if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isVisible()) area -= widget->geometry();
  }
  if (area.isEmpty()) return;
  // Backing-store coordinates belong to the top-level window; the offset is the client's place in
  // it, below any menu bar.
  const QPoint offset = mapTo(top, QPoint(0, 0));
  const QRegion onTop = area.translated(offset);
  store->beginPaint(onTop);
  {
    QPainter painter(store->paintDevice());
    painter.setClipRegion(onTop);
    painter.translate(offset);
    // Form::paint gets only the bounding rectangle, but the painter's clip keeps drawing inside
    // the region itself.
    paintForm(painter, area.boundingRect());
  }
  store->endPaint();
  store->flush(onTop, handle);
}

namespace {
// For example, pixel 10 becomes 150 twips.
float toTwips(double px) { return static_cast<float>(px) * kTwipsPerPixel; }
}  // namespace

// A click is a press and a release on the same control.
void ClientWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Remembers the control under the press, or nullptr when there is none.
  pressed_ = form_.controlAt(toTwips(event->position().x()), toTwips(event->position().y()));
}

void ClientWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Control* released = form_.controlAt(toTwips(event->position().x()), toTwips(event->position().y()));
  // Pressing on one control and releasing on another clicks neither. A release with no matching
  // press clicks nothing either.
  if (released && released == pressed_) postInput([released] { released->click(); });
  pressed_ = nullptr;
}

FormWindow::~FormWindow() { delete widget; }

QImage renderClient(const Form& form) {
  // Qt's render draws the client, its child widgets included, into an image of the client's size.
  ClientWidget* client = form.window()->widget->client;
  QImage image(client->size(), QImage::Format_RGB32);
  client->render(&image);
  return image;
}

// Form ----------------------------------------------------------------------------------------------

Form::Form(FormSettings settings) : settings_(std::move(settings)), window_(std::make_unique<FormWindow>()) {
  if (!settings_.picture.empty()) background_ = Picture::named(settings_.picture);
  window_->widget = new FormWindowWidget(*this);
  // Qt titles a window with an empty caption after the application; a blank title keeps it empty.
  const std::string& caption = settings_.caption.empty() ? std::string(" ") : settings_.caption;
  window_->widget->setWindowTitle(QString::fromStdString(caption));
}

Form::~Form() = default;

void Form::propertyChanged() {
  FormWindowWidget* w = window_->widget;
  // Disabling the top-level widget also disables every child widget, buttons included.
  w->setEnabled(Enabled);
  if (Visible && !w->isVisible()) {
    // Size, position and first focus are set only on the first show; later shows leave the window
    // where it last was.
    if (!w->shownBefore) {
      w->shownBefore = true;
      w->adjustSize();
      if (settings_.clientPosition) {
        // The client area goes where it is asked; a window manager puts its frame around it.
        const QPoint client(toPixels(settings_.clientPosition->x), toPixels(settings_.clientPosition->y));
        // The window's origin is the wanted client origin minus the client's offset inside the
        // window: a client wanted at (100, 80) that sits 20 pixels down puts the window at (100,
        // 60).
        w->setGeometry(QRect(client - w->client->mapTo(w, QPoint(0, 0)), w->size()));
      } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        w->move(screen->availableGeometry().center() - w->rect().center());
      }
      // Focus starts on the button with the lowest tab index, or on the board itself.
      QWidget* first = w->client;
      // Because the test is a strict <, the first button in controls_ wins a tie between equal tab
      // indexes.
      int lowest = INT32_MAX;
      for (Control* c : controls_) {
        if (auto* b = dynamic_cast<CommandButton*>(c); b && b->TabIndex < lowest) {
          lowest = b->TabIndex;
          first = b->widget()->widget;
        }
      }
      first->setFocus();
    }
    w->show();
    // The offscreen platform has no window manager to raise or activate a window.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
      w->raise();
      w->activateWindow();
    }
  } else if (!Visible && w->isVisible()) {
    w->hide();
  }
}

void Form::invalidate(const PixelRect& area) {
  if (!area.empty()) window_->widget->client->invalidate(toQRect(area));
}

void Form::paint(PaintContext& context, const PixelRect& area) const {
  QPainter& p = context.painter;
  const QRect clip = toQRect(area);
  // IntersectClip keeps any clip the caller has already set, such as the backing-store region in
  // paintChanged.
  p.setClipRect(clip, Qt::IntersectClip);
  // The back colour shows only where no opaque background picture covers the area.
  QRegion uncovered(clip);
  if (const PictureData* bg = background_.data(); bg && !bg->isNull()) {
    const QImage& picture = bg->image();
    p.drawImage(QPoint(0, 0), picture);
    if (!picture.hasAlphaChannel()) uncovered -= picture.rect();
  }
  for (const QRect& r : uncovered) p.fillRect(r, toQColor(settings_.backColor));
  // controls_ lists the topmost control first, so walking it backwards draws the first-listed
  // control last, on top.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    const Control& c = **it;
    // Windowed controls are skipped because their own widgets draw them.
    if (c.windowed() || !c.Visible) continue;
    // Controls whose bounds miss the clip are not painted at all.
    if (toQRect(c.boundsPx()).intersects(clip)) c.paint(context);
  }
  PictureData::releaseDecodedOriginals();
}

Control* Form::controlAt(float x, float y) const {
  // Walks forwards so the topmost control wins. Only box controls are hit-tested, so a Line never
  // takes a click.
  for (Control* c : controls_) {
    if (c->windowed() || !c->Visible) continue;
    if (auto* box = dynamic_cast<BoxControl*>(c); box && box->contains(x, y)) return c;
  }
  return nullptr;
}

// Input ---------------------------------------------------------------------------------------------

void Form::keyDown(int16_t keyCode, int16_t shift) {
  // A disabled form drops key events rather than queueing them.
  if (Enabled) Form_KeyDown(keyCode, shift);
}

void Form::keyUp(int16_t keyCode, int16_t shift) {
  if (Enabled) Form_KeyUp(keyCode, shift);
}

void Form::clickAt(float x, float y) {
  if (!Enabled) return;
  // Unlike clicks from the Qt layer, this one runs at once, not through postInput.
  if (Control* c = controlAt(x, y)) c->click();
}

void Form::openMenu() {
  if (Enabled && menu_ && menu_->Click) menu_->Click();
}

void Form::chooseMenuItem(MenuItem& item) {
  if (Enabled && item.Click) item.Click();
}

void Form::requestClose() {
  // The window is hidden in both cases; endProgram runs first when the settings ask for it.
  if (settings_.closeEndsProgram) endProgram();
  Visible = false;
}

// Layout --------------------------------------------------------------------------------------------

void Form::place(Control& control) {
  // Each new control goes to the back of the list, so every builder call lies below the ones made
  // before it.
  control.form_ = this;
  controls_.push_back(&control);
}

void Form::placeBox(BoxControl& c, float left, float top, float width, float height, bool visible) {
  c.Left.initialize(left);
  c.Top.initialize(top);
  c.Width.initialize(width);
  c.Height.initialize(height);
  c.Visible.initialize(visible);
  place(c);
}

void Form::image(Image& c, float left, float top, float width, float height, bool visible, bool stretch,
                 const std::string& picture) {
  placeBox(c, left, top, width, height, visible);
  c.Stretch.initialize(stretch);
  // An empty picture name leaves the default, empty Picture.
  if (!picture.empty()) c.Picture.initialize(Picture::named(picture));
}

void Form::label(Label& c, float left, float top, float width, float height, bool visible, std::string caption,
                 Colour foreColor, Colour backColor, int16_t backStyle, rt::Font font) {
  placeBox(c, left, top, width, height, visible);
  c.Caption.initialize(std::move(caption));
  c.ForeColor.initialize(foreColor);
  c.BackColor.initialize(backColor);
  c.BackStyle.initialize(backStyle);
  c.Font = std::move(font);
}

void Form::shape(Shape& c, float left, float top, float width, float height, bool visible, Colour backColor,
                 Colour borderColor, bool filled, bool outlined) {
  placeBox(c, left, top, width, height, visible);
  c.BackColor.initialize(backColor);
  c.BorderColor.initialize(borderColor);
  c.Filled = filled;
  c.Outlined = outlined;
}

void Form::line(Line& c, float x1, float y1, float x2, float y2, bool visible, Colour colour, int16_t widthPx) {
  c.X1.initialize(x1);
  c.Y1.initialize(y1);
  c.X2.initialize(x2);
  c.Y2.initialize(y2);
  c.Visible.initialize(visible);
  c.BorderColor.initialize(colour);
  c.BorderWidth.initialize(widthPx);
  place(c);
}

void Form::progressBar(ProgressBar& c, float left, float top, float width, float height, bool visible, float min,
                       float max) {
  placeBox(c, left, top, width, height, visible);
  c.Min.initialize(min);
  c.Max.initialize(max);
  // A new bar starts at its minimum.
  c.Value.initialize(min);
  auto* bar = new QProgressBar(window_->widget->client);
  bar->setTextVisible(false);
  bar->setFocusPolicy(Qt::NoFocus);
  c.widget_ = std::make_unique<WidgetHandle>();
  c.widget_->widget = bar;
  c.propertyChanged();
}

void Form::button(CommandButton& c, float left, float top, float width, float height, std::string caption,
                  int16_t tabIndex, bool isDefault, bool isCancel) {
  placeBox(c, left, top, width, height, true);
  c.Caption.initialize(std::move(caption));
  c.TabIndex = tabIndex;
  c.Default = isDefault;
  c.Cancel = isCancel;
  auto* b = new QPushButton(window_->widget->client);
  b->setFont(buttonFont());
  b->setFocusPolicy(Qt::StrongFocus);
  // Default-button behaviour is turned off; the runtime's key routing decides what Enter and Esc
  // click.
  b->setAutoDefault(false);
  CommandButton* target = &c;
  // Qt's clicked signal posts the click rather than running game code inside the signal.
  QObject::connect(b, &QPushButton::clicked, b, [target] { postInput([target] { target->click(); }); });
  c.widget_ = std::make_unique<WidgetHandle>();
  c.widget_->widget = b;
  c.propertyChanged();
  // Tab follows the tab indexes, not the order of the table.
  std::vector<CommandButton*> buttons;
  for (Control* control : controls_) {
    if (auto* cb = dynamic_cast<CommandButton*>(control)) buttons.push_back(cb);
  }
  std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->TabIndex < b->TabIndex; });
  for (size_t i = 1; i < buttons.size(); ++i) {
    QWidget::setTabOrder(buttons[i - 1]->widget()->widget, buttons[i]->widget()->widget);
  }
  // Once any button exists the client stops taking focus, so Tab cycles through the buttons only.
  window_->widget->client->setFocusPolicy(Qt::NoFocus);
}

void Form::timer(Timer& t, int32_t interval, bool enabled) {
  t.Interval.initialize(interval);
  t.Enabled.initialize(enabled);
  // The timer's interval and enabled state are set before it is handed to the scheduler.
  Program::current().scheduler().add(t);
}

void Form::menu(Menu& m, std::initializer_list<MenuItem*> items) {
  menu_ = &m;
  // Stores the item pointers without copying the items, so every item must outlive the form.
  menuItems_.assign(items.begin(), items.end());
  FormWindowWidget* w = window_->widget;
  w->menuBar = new QMenuBar(w);
  // setMenuBar puts the bar above the client in the layout, so the window grows by the bar's
  // height while the client keeps its fixed size.
  static_cast<QVBoxLayout*>(w->layout())->setMenuBar(w->menuBar);
  QMenu* qmenu = w->menuBar->addMenu(QString::fromStdString(m.Caption));
  // Opening the menu and choosing an item are both posted; a form that is disabled when they run
  // ignores them.
  QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [this] { postInput([this] { openMenu(); }); });
  for (MenuItem* item : menuItems_) {
    QAction* action = qmenu->addAction(QString::fromStdString(item->Caption));
    QObject::connect(action, &QAction::triggered, action, [this, item] { postInput([this, item] { chooseMenuItem(*item); }); });
  }
}

}  // namespace rt
