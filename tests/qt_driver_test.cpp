// The program on the real Qt driver, offscreen: real timers, real key events, real widgets.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <vector>

#include "runtime/qt_driver.h"
#include "runtime/qt_internal.h"
#include "runtime/services.h"
#include "support.h"

namespace {

QWidget* widgetOf(rt::CommandButton& button) { return button.widget()->widget; }
rt::FormWindowWidget* windowOf(rt::Form& form) { return form.window()->widget; }

// Counts a timer's ticks and runs a probe at each, before the tick itself.
// The probe gives every tick an effect, so the timer is never idle.
void onTick(rt::Timer& timer, std::function<void()> probe) {
  timer.Idle = nullptr;
  timer.Tick = [tick = timer.Tick, probe = std::move(probe)] {
    probe();
    tick();
  };
}

void sendKey(QWidget* to, QEvent::Type type, Qt::Key key, bool autoRepeat = false) {
  if (!to) {
    ADD_FAILURE() << "no widget to take the key: no window has the focus";
    return;
  }
  const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
  QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
  QCoreApplication::sendEvent(to, &event);
}

// How X reports a held key's automatic repeats: as plain presses, where the server detects repeats for
// us (the runtime asks it to), or as a release and a press, both marked as repeats, where it does not.
enum class Repeats { plainPresses, markedPairs };

void PrintTo(Repeats style, std::ostream* out) {
  *out << (style == Repeats::plainPresses ? "plainPresses" : "markedPairs");
}

void sendRepeat(QWidget* to, Qt::Key key, Repeats style) {
  if (style == Repeats::markedPairs) sendKey(to, QEvent::KeyRelease, key, true);
  sendKey(to, QEvent::KeyPress, key, style == Repeats::markedPairs);
}

}  // namespace

class QtProgram : public WindowInstances {
 protected:
  rt::QtDriver driver;

  QWidget* board() { return windowOf(game())->client; }

  bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 1000) {
    return driver.pumpUntil(condition, timeoutMs);
  }

  void openTitle() {
    title().Visible = true;
    ASSERT_TRUE(pumpUntil([] { return QApplication::activeWindow() != nullptr; }));
  }

  // Opens the game window from the title screen and starts play with a real P; returns when play runs.
  void startPlaying() {
    title().StartGame();
    QTest::keyClick(board(), Qt::Key_P);
    ASSERT_TRUE(pumpUntil([this] { return game().tmrMain.Interval == 1; }));
    // No launches: their random waits would slow every other timer to one tick a slice.
    game().tmrBigCheez.Enabled = false;
  }

  // Opens the game window's "Game" menu with a click, as the player would; nullptr when it does not open.
  QMenu* openGameMenu() {
    QMenuBar* bar = windowOf(game())->menuBar;
    QAction* gameMenu = bar->actions().at(0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(gameMenu).center());
    return pumpUntil([&] { return gameMenu->menu()->isVisible(); }) ? gameMenu->menu() : nullptr;
  }

  // Types a key into whatever has the focus, as the player would.
  void typeKey(Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key);
  }
};

// Timers ------------------------------------------------------------------------------------------------

TEST_F(QtProgram, intervalOneTimerTicksAboutEverySixteenMilliseconds) {
  std::vector<uint64_t> at;
  onTick(game().tmrOtherKill, [&] { at.push_back(driver.nowMs()); });
  ASSERT_TRUE(pumpUntil([&] { return at.size() >= 16; }));
  std::vector<uint64_t> periods;
  for (size_t i = 1; i < at.size(); ++i) periods.push_back(at[i] - at[i - 1]);
  std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
  const uint64_t median = periods[periods.size() / 2];
  EXPECT_GE(median, 12u);
  EXPECT_LE(median, 30u);
}

TEST_F(QtProgram, idleWinCheckLetsTheLoopSleep) {
  game();  // hidden, its win check running with nothing to find
  rt::Scheduler& scheduler = rt::Program::current().scheduler();
  const uint64_t before = scheduler.dispatches();
  pumpUntil([] { return false; }, 200);
  // Woken for each of its ticks, the loop would dispatch about twelve times.
  EXPECT_LE(scheduler.dispatches() - before, 3u);
}

TEST_F(QtProgram, timersAndKeysGoOnWhileResumingWaitsHalfASecond) {
  title().StartGame();
  frmQuarnix& g = game();
  auto waiting = [&g] { return g.blnPlaying && g.tmrMain.Interval == 0; };  // inside ResumePlay's wait
  int ticksWhileWaiting = 0;
  float chargeWhileWaiting = 0;
  onTick(g.tmrOtherKill, [&] {
    if (!waiting()) return;
    ++ticksWhileWaiting;
    chargeWhileWaiting = g.progbarCharge.Value;
  });
  QTest::keyClick(board(), Qt::Key_P);
  // Space goes down in the middle of the wait; the press is handled there and the charge fills.
  QTimer::singleShot(150, board(), [this] { sendKey(board(), QEvent::KeyPress, Qt::Key_Space); });
  ASSERT_TRUE(pumpUntil([&] { return g.tmrMain.Interval == 1; }));

  EXPECT_GE(ticksWhileWaiting, 4);
  EXPECT_GT(chargeWhileWaiting, 0.0f);
  EXPECT_TRUE(g.blnCharging);
}

TEST_F(QtProgram, timersGoOnWhileTheMessageBoxIsOpen) {
  int ticks = 0;
  onTick(game().tmrOtherKill, [&] { ++ticks; });
  bool found = false;
  QString text, caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int ticksWhileOpen = 0;
  bool returned = false;
  // The player reads the box while the game's timer ticks four times, or for two seconds at most where it
  // does not tick, then clicks OK. Counted from when the box shows: a busy machine may be slow to show it.
  int ticksAtOpen = 0;
  QElapsedTimer openFor;
  QTimer player;
  QObject::connect(&player, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      if (!found) {
        found = true;
        ticksAtOpen = ticks;
        openFor.start();
      }
      if (ticks - ticksAtOpen < 4 && openFor.elapsed() < 2000) return;
      text = box->text();
      caption = box->windowTitle();
      icon = box->icon();
      ticksWhileOpen = ticks - ticksAtOpen;
      player.stop();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }
  });
  player.start(10);
  rt::Program::current().scheduler().post([&] {
    rt::msgBox("YOU WIN!!!!!", rt::vbExclamation | rt::vbOKOnly);
    returned = true;
  });
  ASSERT_TRUE(pumpUntil([&] { return returned; }, 10000));
  ASSERT_TRUE(found);
  EXPECT_GE(ticksWhileOpen, 4);
  EXPECT_EQ(text, "YOU WIN!!!!!");
  EXPECT_EQ(caption, "Quarnix");
  EXPECT_EQ(icon, QMessageBox::Warning);
}

// Buttons -----------------------------------------------------------------------------------------------

TEST_F(QtProgram, titleFocusStartsOnNewGameAndTabGoesToExitThenAbout) {
  openTitle();
  frmTitle& t = title();
  EXPECT_EQ(QApplication::focusWidget(), widgetOf(t.cmdPlay));
  for (rt::CommandButton* next : {&t.cmdExit, &t.cmdAbout, &t.cmdPlay}) {
    typeKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), widgetOf(*next)) << next->Caption.get();
  }
}

TEST_F(QtProgram, enterOnNewGameOpensTheGameWindowHalted) {
  openTitle();
  typeKey(Qt::Key_Return);
  ASSERT_TRUE(pumpUntil([this] { return !title().Visible; }));
  EXPECT_TRUE(game().Visible);
  EXPECT_TRUE(windowOf(game())->isVisible());
  EXPECT_FALSE(game().blnPlaying);
}

TEST_F(QtProgram, escOnTheTitleClicksExitAndEndsTheProgram) {
  openTitle();
  typeKey(Qt::Key_Escape);
  EXPECT_THROW(pumpUntil([] { return false; }, 300), rt::ProgramEnded);
}

struct BoxKey {
  const char* what;
  Qt::Key key;
  bool inHintsBox;  // else in the about box
  bool aboutAfter, hintsAfter;
};

class BoxKeys : public QtProgram, public testing::WithParamInterface<BoxKey> {};

TEST_P(BoxKeys, clickTheFocusedButtonOrTheCancelButton) {
  const BoxKey& c = GetParam();
  openTitle();
  about().Visible = true;
  if (c.inHintsBox) cryptic().Visible = true;
  rt::Form& box = c.inHintsBox ? static_cast<rt::Form&>(cryptic()) : about();
  ASSERT_TRUE(pumpUntil([&] { return QApplication::activeWindow() == windowOf(box); }));
  EXPECT_EQ(QApplication::focusWidget(), c.inHintsBox ? widgetOf(cryptic().cmdAbt) : widgetOf(about().cmdGo));

  typeKey(c.key);
  EXPECT_TRUE(pumpUntil([&] { return about().Visible == c.aboutAfter && cryptic().Visible == c.hintsAfter; }, 300));
  EXPECT_TRUE(title().Visible);
}

INSTANTIATE_TEST_SUITE_P(Keys, BoxKeys,
                         testing::Values(BoxKey{"enterClicksOk", Qt::Key_Return, false, false, false},
                                         BoxKey{"spaceClicksOk", Qt::Key_Space, false, false, false},
                                         BoxKey{"escClicksCrypticHints", Qt::Key_Escape, false, true, true},
                                         BoxKey{"enterClicksReturn", Qt::Key_Return, true, true, false},
                                         BoxKey{"spaceClicksReturn", Qt::Key_Space, true, true, false},
                                         BoxKey{"escClicksReturn", Qt::Key_Escape, true, true, false}),
                         [](const testing::TestParamInfo<BoxKey>& info) { return std::string(info.param.what); });

// A Space release clicks only the button that took the Space press, and only while it keeps the focus.
TEST_F(QtProgram, spaceReleasedAfterTheFocusMovedToAnotherWindowClicksNothing) {
  openTitle();
  about().Visible = true;
  ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == windowOf(about()); }));
  auto* ok = static_cast<QPushButton*>(widgetOf(about().cmdGo));
  sendKey(ok, QEvent::KeyPress, Qt::Key_Space);
  EXPECT_TRUE(ok->isDown()) << "a button shows pressed while Space is down on it";

  // The player brings the title screen forward, onto "Exit", and lets go of Space there.
  windowOf(title())->activateWindow();
  widgetOf(title().cmdExit)->setFocus();
  ASSERT_TRUE(pumpUntil([this] { return QApplication::focusWidget() == widgetOf(title().cmdExit); }));
  EXPECT_FALSE(ok->isDown());
  sendKey(widgetOf(title().cmdExit), QEvent::KeyRelease, Qt::Key_Space);
  EXPECT_NO_THROW(pumpUntil([] { return false; }, 200)) << "Exit took a release it had no press for";
  EXPECT_TRUE(about().Visible);
}

// Held keys ---------------------------------------------------------------------------------------------

// Every test of a held key runs with both ways X reports its repeats.
class HeldKeys : public QtProgram, public testing::WithParamInterface<Repeats> {
 protected:
  void repeat(QWidget* to, Qt::Key key) { sendRepeat(to, key, GetParam()); }
  void repeatOnFocused(Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) {
      repeat(QApplication::focusWidget(), key);
      driver.pump(false);
    }
  }
  void releaseOnFocused(Qt::Key key) { sendKey(QApplication::focusWidget(), QEvent::KeyRelease, key); }
};

INSTANTIATE_TEST_SUITE_P(Repeats, HeldKeys, testing::Values(Repeats::plainPresses, Repeats::markedPairs),
                         [](const testing::TestParamInfo<Repeats>& info) { return testing::PrintToString(info.param); });

TEST_P(HeldKeys, spaceKeepsChargingThroughItsRepeatsAndFiresOnTheRealRelease) {
  startPlaying();
  frmQuarnix& g = game();
  std::vector<float> meter;
  onTick(g.tmrCharge, [&] { meter.push_back(g.progbarCharge.Value); });
  int repeats = 0;
  QTimer repeater;
  QObject::connect(&repeater, &QTimer::timeout, [&] {
    repeat(board(), Qt::Key_Space);
    ++repeats;
  });
  sendKey(board(), QEvent::KeyPress, Qt::Key_Space);
  repeater.start(25);
  ASSERT_TRUE(pumpUntil([&] { return g.blnCharged; }));
  repeater.stop();

  EXPECT_GE(meter.size(), 21u);
  EXPECT_GE(repeats, 8);
  EXPECT_TRUE(std::is_sorted(meter.begin(), meter.end())) << "a repeat emptied the meter";
  EXPECT_FALSE(g.blnShotActive);
  sendKey(board(), QEvent::KeyRelease, Qt::Key_Space);
  ASSERT_TRUE(pumpUntil([&] { return g.blnShotActive; }));
  EXPECT_TRUE(g.lineKill.Visible);
  EXPECT_EQ(g.lblCharge.Caption.get(), "Ready");
}

TEST_P(HeldKeys, aRepeatCountsAsAPress) {
  startPlaying();
  frmQuarnix& g = game();
  g.blnShotActive = true;  // a shot in flight: Space starts no charge
  sendKey(board(), QEvent::KeyPress, Qt::Key_Space);
  pumpUntil([] { return !rt::Program::current().scheduler().inputPending(); });
  ASSERT_FALSE(g.blnCharging);
  g.blnShotActive = false;  // the shot is retired while Space is still held
  repeat(board(), Qt::Key_Space);
  EXPECT_TRUE(pumpUntil([&] { return g.blnCharging; }));
}

TEST_P(HeldKeys, spaceHeldThroughTheEndOfAGameClicksNothingOnTheTitle) {
  startPlaying();
  sendKey(board(), QEvent::KeyPress, Qt::Key_Space);
  ASSERT_TRUE(pumpUntil([this] { return game().blnCharging; }));
  // The game ends with Space still down; the title screen comes back, "New Game" focused, and takes
  // the key's repeats.
  game().Visible = false;
  title().Visible = true;
  QWidget* newGame = widgetOf(title().cmdPlay);
  newGame->setFocus();
  ASSERT_TRUE(pumpUntil([newGame] { return QApplication::focusWidget() == newGame; }));
  repeatOnFocused(Qt::Key_Space, 3);
  EXPECT_FALSE(static_cast<QPushButton*>(newGame)->isDown());
  releaseOnFocused(Qt::Key_Space);
  pumpUntil([] { return false; }, 200);
  EXPECT_TRUE(title().Visible) << "New Game took a release it had no press for";
  EXPECT_FALSE(game().Visible);
}

// Esc closes the win's box; the title screen then takes the focus and the key's repeats, and its Cancel
// button is "Exit".
TEST_P(HeldKeys, escHeldToCloseTheWinBoxLeavesTheTitleUp) {
  startPlaying();
  game().intCheezHits = 4;  // the fourth strike: the box shows a second later
  bool pressed = false;
  int repeats = 0;
  // The box runs a loop of its own until it closes: the player acts from timer ticks.
  QTimer act;
  QObject::connect(&act, &QTimer::timeout, [&] {
    QWidget* focused = QApplication::focusWidget();
    if (!focused) return;
    if (!pressed && qobject_cast<QMessageBox*>(focused->window())) {
      sendKey(focused, QEvent::KeyPress, Qt::Key_Escape);
      pressed = true;
    } else if (pressed && focused->window() == windowOf(title()) && repeats < 3) {
      repeat(focused, Qt::Key_Escape);
      ++repeats;
    }
  });
  act.start(10);
  bool repeated = false;
  ASSERT_NO_THROW(repeated = pumpUntil([&] { return repeats == 3; }, 5000)) << "the repeats of Esc clicked Exit";
  ASSERT_TRUE(repeated);
  act.stop();
  releaseOnFocused(Qt::Key_Escape);
  EXPECT_NO_THROW(pumpUntil([] { return false; }, 200)) << "the repeats of Esc clicked Exit";
  EXPECT_TRUE(title().Visible);
}

// Enter on the about box's "Cryptic Hints", or Esc, its Cancel button, shows the hints box, which takes
// the focus and the key's repeats; its one button would hide it again.
TEST_P(HeldKeys, enterOrEscHeldOnTheAboutBoxLeavesTheHintsShown) {
  openTitle();
  for (Qt::Key held : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(held == Qt::Key_Return ? "Enter on Cryptic Hints" : "Esc");
    cryptic().Visible = false;
    about().Visible = true;
    windowOf(about())->activateWindow();
    widgetOf(held == Qt::Key_Return ? about().cmdHint : about().cmdGo)->setFocus();
    ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == windowOf(about()); }));
    sendKey(QApplication::focusWidget(), QEvent::KeyPress, held);
    ASSERT_TRUE(pumpUntil([this] { return QApplication::activeWindow() == windowOf(cryptic()); }));
    repeatOnFocused(held, 3);
    releaseOnFocused(held);
    pumpUntil([] { return false; }, 100);
    EXPECT_TRUE(cryptic().Visible) << "a repeat clicked Return to Abt.";
    EXPECT_TRUE(about().Visible);
  }
}

// Letter keys keep their codes under layouts of other scripts; Latin layouts keep theirs as typed.
struct LayoutKey {
  const char* what;
  int qtKey;
  quint32 scanCode;  // X key code: 33 is the key of P on a US keyboard, 24 that of Q, 34 that of [
  int16_t code;
};

class LayoutKeys : public testing::TestWithParam<LayoutKey> {};

TEST_P(LayoutKeys, mapToTheGamesKeyCodes) {
  const LayoutKey& c = GetParam();
  const QKeyEvent event(QEvent::KeyPress, c.qtKey, Qt::NoModifier, c.scanCode, 0, 0);
  EXPECT_EQ(rt::virtualKeyCode(event), c.code);
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutKeys,
                         testing::Values(LayoutKey{"latinP", Qt::Key_P, 33, 80},
                                         LayoutKey{"cyrillicZeOnThePKey", 0x0417, 33, 80},
                                         LayoutKey{"greekPiOnThePKey", 0x03A0, 33, 80},
                                         LayoutKey{"frenchAOnTheQKey", Qt::Key_A, 24, 65},
                                         LayoutKey{"germanUmlautOnTheBracketKey", Qt::Key_Udiaeresis, 34, 0}),
                         [](const testing::TestParamInfo<LayoutKey>& info) { return std::string(info.param.what); });

// Closing windows through the window system -------------------------------------------------------------

TEST_F(QtProgram, closingABoxHidesItAndItShowsAgainWhenNextShown) {
  openTitle();
  about().Visible = true;
  cryptic().Visible = true;
  for (rt::Form* box : {static_cast<rt::Form*>(&cryptic()), static_cast<rt::Form*>(&about())}) {
    windowOf(*box)->close();
    EXPECT_TRUE(pumpUntil([box] { return !box->Visible; }));
    EXPECT_FALSE(windowOf(*box)->isVisible());
  }
  EXPECT_TRUE(title().Visible);
  about().Visible = true;
  EXPECT_TRUE(windowOf(about())->isVisible());
}

TEST_F(QtProgram, closingTheTitleEndsTheProgram) {
  openTitle();
  windowOf(title())->close();
  EXPECT_THROW(pumpUntil([] { return false; }, 300), rt::ProgramEnded);
}

TEST_F(QtProgram, closingTheGameWindowEndsTheProgram) {
  title().StartGame();
  windowOf(game())->close();
  EXPECT_THROW(pumpUntil([] { return false; }, 300), rt::ProgramEnded);
}

// The game menu -----------------------------------------------------------------------------------------

TEST_F(QtProgram, openingTheGameMenuHaltsPlayAndItsAccessKeysChooseItems) {
  startPlaying();
  frmQuarnix& g = game();
  QMenu* menu = openGameMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(pumpUntil([&] { return !g.blnPlaying; }));
  EXPECT_TRUE(g.imgPause.Visible);

  g.imgYou.Left = 600;  // somewhere a new game does not leave the ship
  QTest::keyClick(menu, Qt::Key_N);
  EXPECT_TRUE(pumpUntil([&] { return g.imgYou.Left == 2520.0f; })) << "N chose \"&New Game\"";
  EXPECT_FALSE(menu->isVisible());

  ASSERT_NE(openGameMenu(), nullptr);
  QTest::keyClick(menu, Qt::Key_A);
  EXPECT_TRUE(pumpUntil([this] { return about().Visible.get(); })) << "A chose \"&About\"";
  EXPECT_TRUE(g.Visible);
}

// The open menu passes the keys it does not use on to its menu bar, in the game window; the game must not
// take them for its own.
TEST_F(QtProgram, keysTheOpenMenuDoesNotUseNeverReachTheGame) {
  startPlaying();
  frmQuarnix& g = game();
  QMenu* menu = openGameMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return !g.blnPlaying; }));
  const float shipAt = g.imgYou.Left;
  for (Qt::Key key : {Qt::Key_P, Qt::Key_Left, Qt::Key_Space}) QTest::keyClick(menu, key);
  EXPECT_FALSE(pumpUntil([&] { return g.blnPlaying || g.blnCharging; }, 300)) << "P resumed play under the menu";
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(g.imgYou.Left, shipAt);

  // The menu's own keys still work: Esc closes it, and the arrows and Enter choose an item.
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_TRUE(pumpUntil([&] { return !menu->isVisible(); }));
  ASSERT_NE(openGameMenu(), nullptr);
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) QTest::keyClick(menu, key);
  EXPECT_TRUE(pumpUntil([this] { return about().Visible.get(); })) << "Down, Down and Enter chose \"&About\"";
  EXPECT_FALSE(g.blnPlaying);
}

// Painting -----------------------------------------------------------------------------------------------

// What the window shows, as the backing store holds it: painted areas are not painted again here.
QImage shown(QWidget* window) {
  return QGuiApplication::primaryScreen()->grabWindow(window->winId()).toImage();
}

// Where two pictures of one size differ: the number of pixels, and the first few with their colours.
std::string differences(const QImage& before, const QImage& after) {
  std::string listed;
  int count = 0;
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
      if (a == b) continue;
      if (++count <= 5) {
        listed += QStringLiteral(" (%1, %2) %3 -> %4").arg(x).arg(y).arg(a & 0xFFFFFF, 6, 16, QChar('0'))
                      .arg(b & 0xFFFFFF, 6, 16, QChar('0')).toStdString();
      }
    }
  }
  return count == 0 ? std::string() : std::to_string(count) + " pixels differ:" + listed;
}

TEST_F(QtProgram, aShotLeavingThroughTheTopLeavesTheMenuBarAlone) {
  startPlaying();
  frmQuarnix& g = game();
  rt::FormWindowWidget* window = windowOf(g);
  ASSERT_TRUE(pumpUntil([window] { return window->windowHandle()->isExposed(); }));
  const QRect bar = window->menuBar->geometry();
  ASSERT_GT(bar.height(), 0);
  const QImage before = shown(window).copy(bar);
  // A shot about to pass the top of the board, where the next main tick retires it.
  g.lineKill.X1 = 2880;
  g.lineKill.X2 = 2880;
  g.lineKill.Y1 = 240;
  g.lineKill.Y2 = 120;
  g.lineKill.Visible = true;
  g.blnShotActive = true;
  ASSERT_TRUE(pumpUntil([&g] { return !g.blnShotActive; }));
  driver.pump(false);
  const QImage after = shown(window).copy(bar);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(differences(before, after), "") << "the menu bar changed";
}

// The end of the program --------------------------------------------------------------------------------

TEST_F(QtProgram, endingStopsEverythingAtOnce) {
  int ticks = 0;
  onTick(game().tmrOtherKill, [&] { ++ticks; });
  ASSERT_TRUE(pumpUntil([&] { return ticks > 0; }));
  rt::Scheduler& scheduler = rt::Program::current().scheduler();
  driver.sleep(20);  // so that the timer is due at the next dispatch
  ASSERT_LE(game().tmrOtherKill.dueMs(), driver.nowMs());
  const int before = ticks;
  bool ranAfter = false;
  scheduler.post([] { rt::endProgram(); });
  scheduler.post([&] { ranAfter = true; });
  EXPECT_THROW(driver.pump(false), rt::ProgramEnded);
  EXPECT_FALSE(ranAfter);
  EXPECT_EQ(ticks, before);
}

// The program may end with a key down on a button, whose window then goes with the rest: nothing may treat
// the button as one while it is being destroyed (the sanitizers' build sees it).
TEST(EndOfTheProgram, windowsGoCleanlyWithSpaceDownOnAButton) {
  auto driver = std::make_unique<rt::QtDriver>();
  frmAbout::instance().Visible = true;
  QWidget* ok = widgetOf(frmAbout::instance().cmdGo);
  ASSERT_TRUE(driver->pumpUntil([ok] { return QApplication::focusWidget() == ok; }, 1000));
  sendKey(ok, QEvent::KeyPress, Qt::Key_Space);
  ASSERT_TRUE(static_cast<QPushButton*>(ok)->isDown());
  driver.reset();
}
