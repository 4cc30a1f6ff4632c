#include "runtime/qt_driver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "runtime/qt_internal.h"
#include "runtime/services.h"
#include "runtime/sound.h"

namespace rt {

// Keys --------------------------------------------------------------------------------------------------

int16_t virtualKeyCode(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<int16_t>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<int16_t>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<int16_t>(112 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

namespace {

int16_t shiftState(Qt::KeyboardModifiers m) {
  return static_cast<int16_t>((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                              (m & Qt::AltModifier ? 4 : 0));
}

void post(std::function<void()> event) { Program::current().scheduler().post(std::move(event)); }

CommandButton* buttonWhere(const Form& form, const std::function<bool(CommandButton&)>& test) {
  for (Control* c : form.controls()) {
    if (auto* b = dynamic_cast<CommandButton*>(c); b && test(*b)) return b;
  }
  return nullptr;
}

// Key events of form windows become the game's key events. A held key's automatic repeats arrive from
// X11 as release and press pairs; only the presses count. Buttons click on Enter and on a Space release,
// the Cancel button on Esc; Tab is left to Qt's focus chain.
class KeyRouter : public QObject {
 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const bool press = event->type() == QEvent::KeyPress;
    if (!press && event->type() != QEvent::KeyRelease) return false;
    auto* widget = qobject_cast<QWidget*>(object);
    auto* window = widget ? dynamic_cast<FormWindowWidget*>(widget->window()) : nullptr;
    if (!window) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!press && key->isAutoRepeat()) return true;

    Form* form = &window->form;
    const bool hasButtons = buttonWhere(*form, [](CommandButton&) { return true; }) != nullptr;
    const int16_t code = virtualKeyCode(key->key());
    const int16_t shift = shiftState(key->modifiers());
    if (form->settings().keyPreview || !hasButtons) {
      if (press) post([form, code, shift] { form->keyDown(code, shift); });
      else post([form, code, shift] { form->keyUp(code, shift); });
    }
    if (!hasButtons) return true;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;

    CommandButton* target = nullptr;
    QWidget* focused = QApplication::focusWidget();
    if (press && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      target = buttonWhere(*form, [focused](CommandButton& b) { return b.widget()->widget == focused; });
    } else if (press && key->key() == Qt::Key_Escape) {
      target = buttonWhere(*form, [](CommandButton& b) { return b.Cancel; });
    } else if (!press && key->key() == Qt::Key_Space) {
      target = buttonWhere(*form, [focused](CommandButton& b) { return b.widget()->widget == focused; });
    }
    if (target && target->Visible) post([target] { target->click(); });
    return true;
  }
};

}  // namespace

void installKeyRouting() {
  static KeyRouter* router = nullptr;
  if (router || !qApp) return;
  router = new KeyRouter;
  router->setParent(qApp);
  qApp->installEventFilter(router);
}

// Driver ------------------------------------------------------------------------------------------------

namespace {

// Ends a blocking wait for events when the next timer is due; its tick does nothing else. It is a bare
// Qt timer rather than a QTimer, since it is set up to sixty times a second, and a wake-up already set
// for the same time is kept, so that a pump woken by input re-arms nothing.
class WakeUp : public QObject {
 public:
  void at(uint64_t dueMs, uint64_t nowMs) {
    if (id_ != 0 && dueMs == dueMs_) return;
    cancel();
    id_ = startTimer(std::chrono::milliseconds(std::min<uint64_t>(dueMs - nowMs, 1u << 30)), Qt::PreciseTimer);
    dueMs_ = dueMs;
  }
  void cancel() {
    if (id_ != 0) killTimer(id_);
    id_ = 0;
  }

 protected:
  void timerEvent(QTimerEvent*) override { cancel(); }

 private:
  int id_ = 0;
  uint64_t dueMs_ = 0;
};

}  // namespace

struct QtDriver::Impl {
  QElapsedTimer clock;
  WakeUp wake;
};

QtDriver::QtDriver() : impl_(std::make_unique<Impl>()) {
  impl_->clock.start();
  program_ = std::make_unique<Program>(*this);
}

QtDriver::~QtDriver() = default;

uint64_t QtDriver::nowMs() { return static_cast<uint64_t>(impl_->clock.elapsed()); }

uint32_t QtDriver::tickCount() { return static_cast<uint32_t>(nowMs()); }

void QtDriver::sleep(uint32_t ms) {
  if (ms == 0) std::this_thread::yield();
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void QtDriver::pump(bool wait) {
  Scheduler& scheduler = program_->scheduler();
  bool block = wait && !scheduler.inputPending();
  if (block) {
    const uint64_t next = scheduler.beginWait();
    const uint64_t now = nowMs();
    if (next == Scheduler::kNever) {
      impl_->wake.cancel();
    } else if (next > now) {
      impl_->wake.at(next, now);
    } else {
      block = false;
    }
  }
  QCoreApplication::processEvents(block ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
  scheduler.dispatch();
  repaintChanged();
}

bool QtDriver::pumpUntil(const std::function<bool()>& condition, int timeoutMs) {
  // The limit's own tick ends a blocking pump when no timer of the program is due before it. Its flag,
  // not a clock read, ends the loop: a timer may come a little early, and nothing would wake us again.
  bool expired = false;
  QTimer limit;
  limit.setSingleShot(true);
  limit.setTimerType(Qt::PreciseTimer);
  QObject::connect(&limit, &QTimer::timeout, [&expired] { expired = true; });
  limit.start(timeoutMs);
  while (!condition() && !expired) pump(true);
  return condition();
}

void QtDriver::playSound(const std::string& path) { playWaveBlocking(path); }

void QtDriver::messageBox(const std::string& text, int style, const std::string& caption) {
  const QMessageBox::Icon icon = (style & 0x70) == 48 ? QMessageBox::Warning
                                 : (style & 0x70) == 16 ? QMessageBox::Critical
                                 : (style & 0x70) == 64 ? QMessageBox::Information
                                                         : QMessageBox::NoIcon;
  auto box = std::make_unique<QMessageBox>(icon, QString::fromStdString(caption), QString::fromStdString(text),
                                           QMessageBox::Ok);
  box->setWindowModality(Qt::ApplicationModal);
  box->show();
  // Our own loop, not the box's: the game's timers keep ticking while it is open.
  while (box->isVisible()) pump(true);
}

// Main --------------------------------------------------------------------------------------------------

namespace {

QtMessageHandler defaultHandler = nullptr;
bool displayUnreachable = false;

// A display that cannot be opened is reported in one line, not with Qt's advice or a crash dump.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.contains(QLatin1String("could not connect to display"))) {
    displayUnreachable = true;
    return;
  }
  if (displayUnreachable && type != QtFatalMsg) return;  // the fatal message that follows says it all
  if (type == QtFatalMsg) {
    if (displayUnreachable) {
      std::fprintf(stderr, "quarnix: cannot connect to the display \"%s\"\n", qgetenv("DISPLAY").constData());
    } else {
      std::fprintf(stderr, "quarnix: cannot start: %s\n", qPrintable(message));
    }
    std::_Exit(1);
  }
  if (defaultHandler) defaultHandler(type, context, message);
}

bool displayAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) return true;
  return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

}  // namespace

int runProgram(int argc, char** argv, const std::function<void()>& start) {
  if (!displayAvailable()) {
    std::fprintf(stderr, "quarnix: no graphical display found (DISPLAY is not set)\n");
    return 1;
  }
  defaultHandler = qInstallMessageHandler(messageHandler);
  // On X11 our windows are small and repaint small areas often. Through shared memory, Qt waits for a
  // round trip to the server before it paints over an area it has just shown; the plain protocol does
  // not wait, and idles at about two thirds of the processor time. Whoever sets the variable decides.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quarnix");
  QApplication::setQuitOnLastWindowClosed(false);
  QtDriver driver;
  try {
    start();
    for (;;) driver.pump(true);
  } catch (const ProgramEnded&) {
  }
  return 0;
}

}  // namespace rt
