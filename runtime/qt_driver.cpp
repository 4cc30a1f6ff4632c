#include "runtime/qt_driver.h"

#include <QApplication>
#include <QElapsedTimer>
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
  std::unique_ptr<QObject> keys = routeKeys();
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
