// The foundation in virtual time: Wait, the scheduler, sounds, the random source, and the game window's
// load, NewGame, HaltPlay and ResumePlay.

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/modSound.h"
#include "runtime/services.h"
#include "support.h"

namespace {

// Tests drive the game window and a bare three-timer form through a virtual driver that records
// every sleep and counts every dispatch, so timing claims can be checked to the millisecond.
// Helpers feed one shared record: DispatchLog posts itself to note when dispatches happen, and the
// Scheduling fixture logs each timer tick as a name and time pair. For the game window, snapshot
// flattens controls, timers and game variables into a name-to-text map, so the NewGame and
// HaltPlay tests can compare whole boards and list which keys changed. Parameterised tests take
// rows of small case structs, which PrintTo names in gtest's output.
constexpr rt::Colour kGreen = 0x0000FF00;
constexpr rt::Colour kRed = 0x000000FF;

// Notes the virtual time of every dispatch while it listens, by posting itself again at each one.
class DispatchLog {
 public:
  explicit DispatchLog(rt::VirtualDriver& vt) : vt_(vt) {}
  // Sets the flag before the first post, so the first posted call records instead of returning at
  // once.
  void listen() {
    listening_ = true;
    postSelf();
  }
  // The call already posted still runs once, but it returns without recording or posting again, so
  // the chain ends there.
  void stop() { listening_ = false; }
  const std::vector<uint64_t>& times() const { return times_; }

 private:
  // Each run records one time and posts a fresh copy for the current time, so every dispatch that
  // runs the chain adds one entry.
  void postSelf() {
    vt_.at(vt_.nowMs(), [this] {
      if (!listening_) return;
      times_.push_back(vt_.nowMs());
      postSelf();
    });
  }

  // Held by reference, so the driver must outlive the log and any call it still has posted.
  rt::VirtualDriver& vt_;
  bool listening_ = false;
  std::vector<uint64_t> times_;
};

// A window with three bare timers, created in the order a, b, c, for watching the scheduler alone.
class Clockwork : public rt::Form {
 public:
  // The creation order a, b, c is what the dispatch-order test relies on. Each timer starts at
  // interval 0, so none ticks until a test gives it an interval; the intervalFromZero row shows
  // this.
  Clockwork() : Form({.caption = "Clockwork",
              .clientWidth = 1500,
              .clientHeight = 1500,
              .backColor = 0,
              .picture = {},
              .keyPreview = false,
              .closeEndsProgram = false}) {
    timer(a, 0, true);
    timer(b, 0, true);
    timer(c, 0, true);
  }
  rt::Timer a, b, c;
};

class Scheduling : public VirtualTime {
 protected:
  Clockwork& clock() { return rt::instance<Clockwork>(); }

  // Makes the timer log "name" at each tick, then run `during`.
  void logTicks(rt::Timer& timer, std::string name, std::function<void()> during = {}) {
    // The name and the callback are captured by value, so they outlive this call and the
    // temporaries passed to it.
    timer.Tick = [this, name, during] {
      log.emplace_back(name, vt.nowMs());
      if (during) during();
    };
  }
  // Both bounds are inclusive; for example ticksOf("a", 101) keeps only ticks from 101 ms on.
  std::vector<uint64_t> ticksOf(const std::string& name, uint64_t from = 0, uint64_t to = UINT64_MAX) const {
    std::vector<uint64_t> times;
    for (const auto& [who, when] : log) {
      if (who == name && when >= from && when <= to) times.push_back(when);
    }
    return times;
  }
  std::vector<std::string> namesInOrder() const {
    std::vector<std::string> names;
    for (const auto& entry : log) names.push_back(entry.first);
    return names;
  }

  // Entries are appended in the order handlers run, so the order of the log is the order of
  // dispatch.
  std::vector<std::pair<std::string, uint64_t>> log;
};

// The end is inclusive when a step lands on it: everyMs(150, 550, 50) gives the nine values 150,
// 200, …, 550.
std::vector<uint64_t> everyMs(uint64_t from, uint64_t to, uint64_t step) {
  std::vector<uint64_t> times;
  for (uint64_t t = from; t <= to; t += step) times.push_back(t);
  return times;
}

// Every control property, timer setting and game variable of the game window, by name.
using Snapshot = std::map<std::string, std::string>;

template <class T>
std::string text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// For a property this overload is the more specialised match, so a property prints its current
// value and not the wrapper.
template <class T>
std::string text(const rt::Property<T>& property) {
  return text(property.get());
}

// Every key is either "control.Property", such as "imgYou.Left", or a bare game-variable name, so
// two snapshots can be compared whole or key by key.
Snapshot snapshot(frmQuarnix& g) {
  Snapshot s;
  using Values = std::initializer_list<std::pair<const char*, std::string>>;
  auto putAll = [&s](const std::string& n, Values values) {
    // An empty prefix yields the bare name, which is how the game variables below get keys like
    // "blnDead".
    for (const auto& [name, value] : values) s[n.empty() ? name : n + "." + name] = value;
  };
  auto box = [&](const std::string& n, const rt::BoxControl& c) {
    putAll(n, {{"Visible", text(c.Visible)}, {"Left", text(c.Left)}, {"Top", text(c.Top)},
               {"Width", text(c.Width)}, {"Height", text(c.Height)}});
  };
  auto image = [&](const std::string& n, const rt::Image& c) {
    box(n, c);
    // A picture is recorded by its name, so two snapshots match whenever the same picture is
    // shown.
    putAll(n, {{"Picture", c.Picture.get().name()}, {"Stretch", text(c.Stretch)}});
  };
  auto label = [&](const std::string& n, const rt::Label& c) {
    box(n, c);
    putAll(n, {{"Caption", c.Caption.get()}, {"ForeColor", text(c.ForeColor)}, {"BackColor", text(c.BackColor)},
               {"BackStyle", text(c.BackStyle)}});
  };
  auto shape = [&](const std::string& n, const rt::Shape& c) {
    box(n, c);
    putAll(n, {{"BackColor", text(c.BackColor)}, {"BorderColor", text(c.BorderColor)}});
  };
  auto line = [&](const std::string& n, const rt::Line& c) {
    putAll(n, {{"Visible", text(c.Visible)}, {"X1", text(c.X1)}, {"Y1", text(c.Y1)}, {"X2", text(c.X2)},
               {"Y2", text(c.Y2)}, {"BorderColor", text(c.BorderColor)}, {"BorderWidth", text(c.BorderWidth)}});
  };
  auto timer = [&](const std::string& n, const rt::Timer& t) {
    putAll(n, {{"Interval", text(t.Interval)}, {"Enabled", text(t.Enabled)}});
  };

  putAll("frmQuarnix", {{"Visible", text(g.Visible)}, {"Enabled", text(g.Enabled)}});
  label("lblDead", g.lblDead);
  label("lblLock", g.lblLock);
  label("lblCharge", g.lblCharge);
  // The images are listed by name and pointer so that one loop can record them all with the same
  // helper.
  for (auto& [n, c] : {std::pair<const char*, rt::Image*>{"imgEye", &g.imgEye}, {"imgBlast", &g.imgBlast},
                       {"imgBoom", &g.imgBoom}, {"imgShipStraight", &g.imgShipStraight},
                       {"imgShipRight", &g.imgShipRight}, {"imgShipLeft", &g.imgShipLeft}, {"imgFiah", &g.imgFiah},
                       {"imgPlay", &g.imgPlay}, {"imgPause", &g.imgPause}, {"imgYou", &g.imgYou}}) {
    image(n, *c);
  }
  for (int i = 0; i < 8; ++i) image("imgFire" + std::to_string(i), g.imgFire[i]);
  for (int i = 0; i < 6; ++i) image("imgOpponent" + std::to_string(i), g.imgOpponent[i]);
  shape("shpHealth", g.shpHealth);
  shape("Shape1", g.Shape1);
  line("lineKill", g.lineKill);
  line("Line1", g.Line1);
  line("Line2", g.Line2);
  box("progbarCharge", g.progbarCharge);
  putAll("progbarCharge", {{"Value", text(g.progbarCharge.Value)}, {"Min", text(g.progbarCharge.Min)},
                           {"Max", text(g.progbarCharge.Max)}});
  for (auto& [n, t] : {std::pair<const char*, rt::Timer*>{"tmrMain", &g.tmrMain}, {"tmrBigCheez", &g.tmrBigCheez},
                       {"tmrKills", &g.tmrKills}, {"tmrOtherKill", &g.tmrOtherKill}, {"tmrSpinny", &g.tmrSpinny},
                       {"tmrCharge", &g.tmrCharge}}) {
    timer(n, *t);
  }
  // The opponent timers are reached by index through OpponentTimer, giving the keys "tmrOpp0" to
  // "tmrOpp5".
  for (int i = 0; i < 6; ++i) timer("tmrOpp" + std::to_string(i), g.OpponentTimer(i));

  putAll("", {{"blnShotActive", text(g.blnShotActive)}, {"intCheezHits", text(g.intCheezHits)},
              {"blnCharging", text(g.blnCharging)}, {"blnCharged", text(g.blnCharged)},
              {"intLaunchOpp", text(g.intLaunchOpp)}, {"intLaunchDelay", text(g.intLaunchDelay)},
              {"blnDead", text(g.blnDead)}, {"blnGameOver", text(g.blnGameOver)},
              {"blnInvincible", text(g.blnInvincible)}, {"blnPlaying", text(g.blnPlaying)},
              {"blnCheezDead", text(g.blnCheezDead)}, {"intYouSpeed", text(g.intYouSpeed)},
              {"intCheezSpeed", text(g.intCheezSpeed)}, {"intSpinFrame", text(g.intSpinFrame)}});
  // The opponents' out flags are reached by index through OpponentOut and take keys such as
  // "blnOpp3Out".
  for (int i = 0; i < 6; ++i) s["blnOpp" + std::to_string(i) + "Out"] = text(g.OpponentOut(i));
  return s;
}

// The names whose values differ between two snapshots.
std::set<std::string> changedKeys(const Snapshot& before, const Snapshot& after) {
  // before.at throws if a key is missing, so both snapshots must come from snapshot(), which
  // always fills the same keys.
  std::set<std::string> changed;
  for (const auto& [key, value] : after) {
    if (before.at(key) != value) changed.insert(key);
  }
  return changed;
}

// What HaltPlay writes.
std::set<std::string> haltPlayWrites() {
  // The board timers' intervals, the launcher variables, the pause and play images and blnPlaying;
  // the loop below adds each opponent timer's Enabled and Interval.
  std::set<std::string> keys = {"tmrBigCheez.Interval", "intLaunchDelay", "intLaunchOpp",   "tmrMain.Interval",
                                "tmrKills.Interval",    "tmrSpinny.Interval", "imgPause.Visible", "imgPlay.Visible",
                                "blnPlaying"};
  for (int i = 0; i < 6; ++i) {
    keys.insert("tmrOpp" + std::to_string(i) + ".Enabled");
    keys.insert("tmrOpp" + std::to_string(i) + ".Interval");
  }
  return keys;
}

// After a halt every play timer is at interval 0, and every opponent timer is also disabled;
// intLaunchOpp and intLaunchDelay are checked too.
void expectHalted(frmQuarnix& g) {
  EXPECT_FALSE(g.blnPlaying);
  EXPECT_TRUE(g.imgPause.Visible);
  EXPECT_FALSE(g.imgPlay.Visible);
  for (rt::Timer* t : {&g.tmrMain, &g.tmrBigCheez, &g.tmrKills, &g.tmrSpinny}) EXPECT_EQ(t->Interval, 0);
  for (int n = 0; n < 6; ++n) {
    EXPECT_FALSE(g.OpponentTimer(n).Enabled) << "tmrOpp" << n;
    EXPECT_EQ(g.OpponentTimer(n).Interval, 0) << "tmrOpp" << n;
  }
  EXPECT_EQ(g.intLaunchOpp, 6);
  EXPECT_EQ(g.intLaunchDelay, 0);
}

// The board as NewGame leaves it; the health bar's width differs after the window's load.
void expectFreshBoard(frmQuarnix& g, float healthWidth) {
  // Start positions by opponent index; for example opponent 2 starts at Left 3480, Top 1920, the
  // Top the resume test expects it to move down from.
  constexpr float kLeft[6] = {2400, 1800, 3480, 2760, 3120, 2040};
  constexpr float kTop[6] = {2280, 1920, 1920, 2280, 2160, 2160};
  EXPECT_TRUE(g.lblCharge.Visible);
  EXPECT_TRUE(g.progbarCharge.Visible);
  EXPECT_EQ(g.progbarCharge.Value, 0.0f);
  EXPECT_EQ(g.lblLock.Caption.get(), "LOCKDOWN");
  EXPECT_EQ(g.imgYou.Left, 2520.0f);
  EXPECT_TRUE(g.imgYou.Visible);
  for (int n = 0; n < 6; ++n) {
    const rt::Image& o = g.imgOpponent[n];
    EXPECT_FALSE(o.Visible) << "opponent " << n;
    EXPECT_EQ(o.Left, kLeft[n]) << "opponent " << n;
    EXPECT_EQ(o.Top, kTop[n]) << "opponent " << n;
    EXPECT_EQ(o.Width, 375.0f) << "opponent " << n;
    EXPECT_EQ(o.Height, 375.0f) << "opponent " << n;
  }
  EXPECT_EQ(g.lblDead.Caption.get(), "YOU IS DEAD");
  EXPECT_FALSE(g.imgBlast.Visible);
  EXPECT_EQ(g.shpHealth.Left, 2040.0f);
  EXPECT_EQ(g.shpHealth.Top, 600.0f);
  EXPECT_EQ(g.shpHealth.BorderColor, kGreen);
  EXPECT_TRUE(g.shpHealth.Visible);
  // The width is 1600 right after the window loads and 1575 after NewGame, so the caller passes
  // the one it expects.
  EXPECT_EQ(g.shpHealth.Width, healthWidth);
  EXPECT_EQ(g.imgFiah.Left, 2040.0f);
  EXPECT_EQ(g.imgFiah.Top, 720.0f);
  // Compares the picture objects themselves, so the boss must be showing the first fire frame.
  EXPECT_TRUE(g.imgFiah.Picture.get() == g.imgFire[0].Picture.get());
  EXPECT_TRUE(g.tmrCharge.Enabled);
  EXPECT_FALSE(g.lineKill.Visible);

  expectFreshGameState(g);
  expectHalted(g);
}

void setBox(rt::BoxControl& c, float left, float top, float width, float height) {
  c.Left = left;
  c.Top = top;
  c.Width = width;
  c.Height = height;
}

// Sets everything a game can change, and some things no game does, to values no fresh board has.
void dirtyBoard(frmQuarnix& g) {
  // Each value differs from the fresh board, for example imgYou.Left 150 against 2520. Any key
  // NewGame resets therefore shows a change, and any key it leaves alone keeps its dirty value.
  g.imgYou.Left = 150;
  g.imgYou.Visible = false;
  g.imgYou.Picture = g.imgShipLeft.Picture;
  for (rt::Image& o : g.imgOpponent) {
    setBox(o, 4000, 4000, 100, 100);
    o.Visible = true;
  }
  g.lblDead.Caption = "Quitter.";
  setBox(g.lblDead, 0, 0, 5775, 6135);
  g.lblDead.BackStyle = 1;
  g.lblDead.Visible = true;
  setBox(g.imgBlast, 1000, 1100, 540, 495);
  g.imgBlast.Visible = true;
  setBox(g.shpHealth, 10, 20, 400, 50);
  g.shpHealth.BackColor = kRed;
  g.shpHealth.BorderColor = kRed;
  g.shpHealth.Visible = false;
  setBox(g.imgFiah, 300, 400, 500, 600);
  g.imgFiah.Picture = g.imgBoom.Picture;
  setBox(g.imgBoom, 2520, 4800, 360, 480);
  g.imgBoom.Visible = true;
  g.lineKill.X1 = 10;
  g.lineKill.Y1 = 20;
  g.lineKill.X2 = 30;
  g.lineKill.Y2 = 40;
  g.lineKill.Visible = true;
  g.lblCharge.Visible = false;
  g.lblCharge.Caption = "Charging";
  g.lblLock.Caption = "JAMMED";
  g.lblLock.Visible = true;
  g.progbarCharge.Visible = false;
  g.progbarCharge.Value = 60;
  g.tmrCharge.Enabled = false;
  g.tmrCharge.Interval = 1;
  for (rt::Timer* t : {&g.tmrMain, &g.tmrBigCheez, &g.tmrKills, &g.tmrSpinny}) t->Interval = 1;
  for (int n = 0; n < 6; ++n) {
    g.OpponentTimer(n).Enabled = true;
    g.OpponentTimer(n).Interval = 1;
    g.OpponentOut(n) = true;
  }
  g.imgPause.Visible = false;
  g.imgPlay.Visible = true;
  // A chained assignment sets all five flags to true.
  g.blnShotActive = g.blnCharging = g.blnCharged = g.blnDead = g.blnGameOver = true;
  g.blnInvincible = g.blnPlaying = g.blnCheezDead = true;
  g.intCheezHits = 4;
  g.intLaunchOpp = 3;
  g.intLaunchDelay = 700;
  g.intYouSpeed = -150;
  g.intCheezSpeed = -100;
  g.intSpinFrame = 5;
}

}  // namespace

// Names the table rows in gtest's messages.
template <class Case>
  requires requires(const Case& c) { c.name; }
// The constraint limits this to types with a name member, so gtest prints each parameter row by
// its name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Wait -------------------------------------------------------------------------------------------------

struct WaitCase {
  const char* name;
  int32_t ms;
  // Full slices, each followed by a dispatch; zero when the slice would be 0 ms.
  size_t slices;     // full slices, each followed by a dispatch
  uint32_t sliceMs;
  // Signed, so that -1 can stand for no final sleep at all.
  int64_t finalMs;   // the last sleep, or -1 for none
  // Always slices + 1 in the rows: one dispatch at the start and one after each full slice.
  size_t dispatches;

  // For "hundred" this gives nine sleeps of 10 and then a final 10, ten sleeps in all; for
  // "fiveSpinsWithZeroSleeps" it gives five zeros and no final sleep.
  std::vector<uint32_t> sleeps() const {
    std::vector<uint32_t> all(slices, sliceMs);
    if (finalMs >= 0) all.push_back(static_cast<uint32_t>(finalMs));
    return all;
  }
};

class WaitSlices : public VirtualTime, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitSlices, dispatchesAtTheStartAndAfterEveryFullSliceButNotAfterTheFinalSleep) {
  const WaitCase& c = GetParam();
  // The window is loaded and run to 1000 ms first; sleptBefore then keeps the sleeps of that run
  // out of the comparison.
  game();
  vt.runUntil(1000);
  const size_t sleptBefore = vt.sleeps().size();
  DispatchLog dispatches(vt);
  uint64_t start = 0, end = 0;
  vt.run([&] {
    start = vt.nowMs();
    dispatches.listen();
    game().Wait(c.ms);
    dispatches.stop();
    end = vt.nowMs();
  });

  const std::vector<uint32_t> sleeps(vt.sleeps().begin() + sleptBefore, vt.sleeps().end());
  EXPECT_EQ(sleeps, c.sleeps());
  // A negative wait takes no time, so even INT32_MIN gives an elapsed time of 0.
  EXPECT_EQ(end - start, static_cast<uint64_t>(std::max(c.ms, 0)));
  ASSERT_EQ(dispatches.times().size(), c.dispatches);
  // Each dispatch follows the sleep before it at once (a zero-length sleep lets 1 ms pass).
  uint64_t expected = start;
  for (size_t i = 0; i < c.dispatches; ++i) {
    EXPECT_EQ(dispatches.times()[i], expected) << "dispatch " << i;
    // For "fiveSpinsWithZeroSleeps" the expected times are start, start+1, …, start+5: six
    // dispatches, since each 0 ms sleep advances the clock by 1 ms.
    if (i < sleeps.size()) expected += std::max<uint32_t>(sleeps[i], 1);
  }
}

// In these rows the slice is ms/10 rounded down and capped at 100. So 100 gives nine 10 ms slices
// and a final 10, 1001 gives ten 100 ms slices and a final 1, and 2500 gives 24 slices and a final
// 100.
INSTANTIATE_TEST_SUITE_P(
    Wait, WaitSlices,
    ::testing::Values(WaitCase{"zero", 0, 0, 0, -1, 1}, WaitCase{"negative", -1, 0, 0, -1, 1},
                      WaitCase{"mostNegative", INT32_MIN, 0, 0, -1, 1},
                      WaitCase{"fiveSpinsWithZeroSleeps", 5, 5, 0, -1, 6},
                      WaitCase{"fifteenSleepsOneAtATime", 15, 14, 1, 1, 15}, WaitCase{"hundred", 100, 9, 10, 10, 10},
                      WaitCase{"halfSecond", 500, 9, 50, 50, 10}, WaitCase{"oneSecondAndOne", 1001, 10, 100, 1, 11},
                      WaitCase{"slicesCappedAtHundred", 2500, 24, 100, 100, 25}),
    [](const auto& info) { return std::string(info.param.name); });

class CounterWrap : public ::testing::TestWithParam<uint32_t> {};

TEST_P(CounterWrap, waitAcrossTheCounterWrapLastsAsAsked) {
  // The driver's millisecond counter starts at the parameter, so the wait runs across the point
  // where the 32-bit counter wraps.
  rt::VirtualDriver vt(GetParam());
  frmQuarnix& g = frmQuarnix::instance();
  uint64_t end = 0;
  vt.run([&] {
    g.Wait(2500);
    end = vt.nowMs();
  });
  EXPECT_EQ(end, 2500u);
  // The wrap must not change the slicing: 25 sleeps of 100 ms whatever the counter's start.
  EXPECT_EQ(vt.sleeps(), std::vector<uint32_t>(25, 100));
}

// The counter wraps 1 ms in, 256 ms in, and exactly as the wait ends.
INSTANTIATE_TEST_SUITE_P(Wait, CounterWrap, ::testing::Values(0xFFFFFFFFu, 0xFFFFFF00u, 0xFFFFF63Cu));

// A handler that a dispatch of Wait(100) runs, and how long it lasts.
struct LongHandlerCase {
  const char* name;
  // An offset from when the test body starts; the handler runs at the first dispatch on or after
  // that time.
  uint64_t startsAfterMs;
  std::function<void()> handler;
  uint64_t endMs;  // when Wait(100) returns
  std::vector<uint32_t> sleeps;
};

class WaitWithLongHandler : public VirtualTime, public ::testing::WithParamInterface<LongHandlerCase> {};

TEST_P(WaitWithLongHandler, countsTheHandlersTimeTowardsTheWait) {
  const LongHandlerCase& c = GetParam();
  game();
  uint64_t handlerEnd = 0, dispatchesAtHandlerEnd = 0, dispatchesAtWaitEnd = 0, waitEnd = 0;
  vt.run([&] {
    // The handler is posted before Wait starts, so only one of Wait's own dispatches can run it.
    at(vt.nowMs() + c.startsAfterMs, [&] {
      c.handler();
      handlerEnd = vt.nowMs();
      // The scheduler's dispatch count is read when the handler ends, so the test can prove no
      // dispatch came after it.
      dispatchesAtHandlerEnd = vt.program().scheduler().dispatches();
    });
    game().Wait(100);
    waitEnd = vt.nowMs();
    dispatchesAtWaitEnd = vt.program().scheduler().dispatches();
  });
  EXPECT_EQ(waitEnd, c.endMs);
  EXPECT_EQ(vt.sleeps(), c.sleeps);
  if (handlerEnd > 100) {
    // Past the deadline: no further sleep and no further dispatch.
    EXPECT_EQ(waitEnd, handlerEnd);
    EXPECT_EQ(dispatchesAtWaitEnd, dispatchesAtHandlerEnd);
  }
}

// The outer Wait(100) sleeps its first 10 ms slice; the nested Wait(1000) then sleeps nine 100 ms
// slices and a final 100.
std::vector<uint32_t> tenMsThenTenTimes100Ms() {
  std::vector<uint32_t> sleeps = {10};
  sleeps.insert(sleeps.end(), 10, 100);
  return sleeps;
}

// In the first row the handler runs at the first dispatch and sleeps 30 ms; the remaining 70 ms
// pass as seven 10 ms sleeps, ending at 100. In the second row the handler posted for 5 ms runs at
// the dispatch at 10 ms, and its nested wait ends at 1010, past the deadline, so the outer wait
// returns at once.
INSTANTIATE_TEST_SUITE_P(
    Wait, WaitWithLongHandler,
    ::testing::Values(LongHandlerCase{"firstDispatchRunsThirtyMs", 0, [] { rt::sleepMs(30); }, 100,
                                      {30, 10, 10, 10, 10, 10, 10, 10}},
                      LongHandlerCase{"nestedWaitOutlastsTheDeadline", 5, [] { frmQuarnix::instance().Wait(1000); },
                                      1010, tenMsThenTenTimes100Ms()}),
    [](const auto& info) { return std::string(info.param.name); });

// Wait(500) sleeps in 50 ms slices. The key posted at 20 ms is handled by the dispatch at 50. The
// key at 470 arrives during the final sleep from 450 to 500, so it is handled only after Wait
// returns, when waiting is false again.
TEST_F(VirtualTime, waitHandlesAKeyAfterTheSliceItCameInButNotDuringItsFinalSleep) {
  game();
  bool waiting = false;
  uint64_t earlyAt = 0, lateAt = 0;
  bool lateWhileWaiting = true;
  at(20, [&] { earlyAt = vt.nowMs(); });
  at(470, [&] {
    lateAt = vt.nowMs();
    lateWhileWaiting = waiting;
  });
  vt.run([&] {
    waiting = true;
    game().Wait(500);
    waiting = false;
  });
  // Runs the dispatch due at the current time, which is the one that handles the late key.
  vt.runUntil(vt.nowMs());
  EXPECT_EQ(earlyAt, 50u);
  EXPECT_EQ(lateAt, 500u);
  EXPECT_FALSE(lateWhileWaiting);
}

// An interval of 1 means a 16 ms period, so before the wait a ticks at 16, 32, …, 96.
TEST_F(Scheduling, intervalOneTimerTicksOncePerSliceOfAnotherHandlersWaitAndOnceAfterIt) {
  game();
  logTicks(clock().a, "a");
  clock().a.Interval = 1;
  vt.runUntil(100);
  vt.run([&] { game().Wait(500); });
  vt.runUntil(650);
  // During Wait(500), which starts at 100, each 50 ms slice's dispatch runs the overdue timer
  // once: 150 to 550. The final sleep ends at 600 with no dispatch.
  std::vector<uint64_t> expected = everyMs(150, 550, 50);
  // At 600 the timer ticks at once after the wait returns, then every 16 ms again.
  for (uint64_t t : {600, 616, 632, 648}) expected.push_back(t);
  EXPECT_EQ(ticksOf("a", 101), expected);
}

// Scheduler ------------------------------------------------------------------------------------------------

TEST_F(Scheduling, timerNeverReentersWhileItsTickWaitsAndTicksOnceWhenItReturns) {
  game();
  int depth = 0, deepest = 0;
  // Only the first tick waits; the depth counter would exceed 1 if the scheduler ran a's tick
  // again during that wait.
  logTicks(clock().a, "a", [&] {
    deepest = std::max(deepest, ++depth);
    if (ticksOf("a").size() == 1) game().Wait(200);
    --depth;
  });
  logTicks(clock().b, "b");
  clock().a.Interval = 1;
  clock().b.Interval = 1;
  vt.runUntil(250);
  EXPECT_EQ(deepest, 1);
  // Its first tick waits from 16 to 216; the missed ticks come to one, at once.
  EXPECT_EQ(ticksOf("a"), (std::vector<uint64_t>{16, 216, 232, 248}));
  // The dispatches of a's Wait(200) come every 20 ms, and b ticks at each: 16, 36, …, 196.
  EXPECT_EQ(ticksOf("b", 0, 215), everyMs(16, 196, 20));
}

TEST_F(Scheduling, soundHoldsEverythingAndAMissedTickComesOnceAfterIt) {
  // A 1000 ms sound started at 100 lasts until 1100.
  vt.setSoundLengthMs(1000);
  bool soundHandlerDone = false;
  // What the tick or the key saw of the handler that played the sound, from the sound's start on.
  std::vector<bool> sawHandlerDone;
  auto note = [&] {
    if (vt.nowMs() > 100) sawHandlerDone.push_back(soundHandlerDone);
  };
  logTicks(clock().a, "a", note);
  clock().a.Interval = 1;
  at(500, [&] {
    log.emplace_back("key", vt.nowMs());
    note();
  });
  at(100, [&] {
    // The test expects this call to return only when the sound has ended, with no dispatch in
    // between.
    PlaySoundA("explosion-02.wav", 0, 0);
    soundHandlerDone = true;
  });
  vt.runUntil(1120);
  // The last tick before the sound is at 96; the ticks missed during it come as one, at 1100,
  // followed by 1116.
  EXPECT_EQ(ticksOf("a", 97), (std::vector<uint64_t>{1100, 1116}));
  EXPECT_EQ(ticksOf("key"), std::vector<uint64_t>{1100});
  // Three notes, two ticks and the key, each made after the sound's handler had returned.
  EXPECT_EQ(sawHandlerDone, (std::vector<bool>{true, true, true}));
}

TEST_F(Scheduling, dispatchRunsPendingInputFirstThenDueTimersInCreationOrder) {
  // Started in reverse order, so that c falls due first and a last.
  clock().c.Interval = 16;
  clock().b.Interval = 40;
  clock().a.Interval = 100;
  for (auto [timer, name] : {std::pair{&clock().a, "a"}, {&clock().b, "b"}, {&clock().c, "c"}}) logTicks(*timer, name);
  at(5, [&] {
    log.emplace_back("key", vt.nowMs());
    // The key handler sleeps until 205, so by then the click and all three timers are pending
    // together.
    rt::sleepMs(200);
  });
  at(5, [&] { log.emplace_back("click", vt.nowMs()); });
  vt.runUntil(205);
  // Input comes first, in the order posted, then the timers in creation order; each ticks once
  // even though c missed several periods.
  EXPECT_EQ(namesInOrder(), (std::vector<std::string>{"key", "click", "a", "b", "c"}));
}

struct PeriodCase {
  int32_t interval;
  std::vector<uint64_t> ticks;
};

class TimerPeriod : public Scheduling, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(TimerPeriod, isTheIntervalButNeverBelowSixteenMs) {
  logTicks(clock().a, "a");
  // Intervals 1 and 15 are raised to the 16 ms floor, 16 stays, and 17 gives 17, 34, 51.
  clock().a.Interval = GetParam().interval;
  vt.runUntil(GetParam().ticks.back());
  EXPECT_EQ(ticksOf("a"), GetParam().ticks);
}

INSTANTIATE_TEST_SUITE_P(Scheduler, TimerPeriod,
                         ::testing::Values(PeriodCase{1, {16, 32, 48}}, PeriodCase{15, {16, 32, 48}},
                                           PeriodCase{16, {16, 32, 48}}, PeriodCase{17, {17, 34, 51}},
                                           PeriodCase{100, {100, 200, 300}}),
                         [](const auto& info) { return "interval" + std::to_string(info.param.interval); });

struct StartCase {
  const char* name;
  // Run at time 0, before the driver starts.
  std::function<void(rt::Timer&)> first;  // at 0
  uint64_t laterAt;
  std::function<void(rt::Timer&)> later;
  std::vector<uint64_t> ticks;
};

class TimerStart : public Scheduling, public ::testing::WithParamInterface<StartCase> {};

TEST_P(TimerStart, startingATimerMakesItDueOnePeriodLater) {
  const StartCase& c = GetParam();
  logTicks(clock().a, "a");
  c.first(clock().a);
  at(c.laterAt, [&] { c.later(clock().a); });
  vt.runUntil(c.ticks.back());
  EXPECT_EQ(ticksOf("a"), c.ticks);
}

// "enabled": armed at 30 with interval 100, so ticks come at 130 and 230. "intervalChanged": 70 +
// 50 gives 120 and 170. Writing the same interval again does not restart the timer, so ticks stay
// at 100 and 200. The comma operator makes each lambda perform both assignments.
INSTANTIATE_TEST_SUITE_P(
    Scheduler, TimerStart,
    ::testing::Values(
        StartCase{"enabled", [](rt::Timer& t) { t.Enabled = false, t.Interval = 100; }, 30,
                  [](rt::Timer& t) { t.Enabled = true; }, {130, 230}},
        StartCase{"disabledAndEnabledAgain", [](rt::Timer& t) { t.Interval = 100; }, 50,
                  [](rt::Timer& t) { t.Enabled = false, t.Enabled = true; }, {150, 250}},
        StartCase{"intervalFromZero", [](rt::Timer&) {}, 30, [](rt::Timer& t) { t.Interval = 1; }, {46, 62}},
        StartCase{"intervalChanged", [](rt::Timer& t) { t.Interval = 100; }, 70,
                  [](rt::Timer& t) { t.Interval = 50; }, {120, 170}},
        StartCase{"sameIntervalWrittenAgain", [](rt::Timer& t) { t.Interval = 100; }, 70,
                  [](rt::Timer& t) { t.Interval = 100; }, {100, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

// A timer whose tick would do nothing until something arms it. With the idle hint the program doesn't
// wake up for it, yet its first tick after arming must come when it would have without the hint.
struct IdleCase {
  const char* name;
  int32_t interval;
  // Scripts what arms the timer; `arm` may be called from input, another tick or the test itself.
  std::function<void(rt::VirtualDriver&, Clockwork&, const std::function<void()>& arm)> script;
};

struct IdleRun {
  // Only ticks that found the timer armed are recorded; all other ticks return without effect.
  std::vector<uint64_t> ticks;  // the ticks that found the timer armed
  uint64_t dispatches = 0;
};

// Each call uses its own driver and window, so the two runs in a test start from the same state.
IdleRun runArmed(const IdleCase& c, bool idleHint) {
  rt::VirtualDriver vt;
  Clockwork& clock = rt::instance<Clockwork>();
  bool armed = false;
  IdleRun run;
  // A tick disarms the timer, so each arming is recorded once, at the first tick after it.
  clock.a.Tick = [&] {
    if (!armed) return;
    armed = false;
    run.ticks.push_back(vt.nowMs());
  };
  // With the hint, the timer reports itself idle whenever it has nothing to do.
  if (idleHint) clock.a.Idle = [&] { return !armed; };
  clock.a.Interval = c.interval;
  c.script(vt, clock, [&] { armed = true; });
  vt.runUntil(3000);
  run.dispatches = vt.program().scheduler().dispatches();
  return run;
}

class IdleTimer : public ::testing::TestWithParam<IdleCase> {};

TEST_P(IdleTimer, ticksAsIfWokenForEachTickButWakesLess) {
  const IdleRun woken = runArmed(GetParam(), false);
  const IdleRun idle = runArmed(GetParam(), true);
  ASSERT_FALSE(woken.ticks.empty());
  EXPECT_EQ(idle.ticks, woken.ticks);
  // Besides giving the same ticks, the hinted run must use fewer than a quarter of the unhinted
  // run's dispatches.
  EXPECT_LT(idle.dispatches * 4, woken.dispatches);
}

// With the 16 ms period, arming at 1005 gives a tick at 1008, and arming at 2222 gives one at
// 2224. In "startedByInput" the interval set at 37 gives ticks at 137, 237, …, so arming at 1290
// is recorded at 1337.
INSTANTIATE_TEST_SUITE_P(
    Scheduler, IdleTimer,
    ::testing::Values(
        IdleCase{"byInputBetweenTicks", 1,
                 [](rt::VirtualDriver& vt, Clockwork&, const auto& arm) {
                   vt.at(1005, arm);
                   vt.at(2222, arm);
                 }},
        IdleCase{"byInputOnATick", 1, [](rt::VirtualDriver& vt, Clockwork&, const auto& arm) { vt.at(1600, arm); }},
        IdleCase{"byTheTestBetweenRunsOnATick", 1,
                 [](rt::VirtualDriver& vt, Clockwork&, const auto& arm) {
                   vt.runUntil(1600);
                   arm();
                 }},
        IdleCase{"byAnotherTimer", 50,
                 [](rt::VirtualDriver&, Clockwork& clock, const auto& arm) {
                   // Timer b arms timer a at each of its ticks, every 777 ms.
                   clock.b.Tick = arm;
                   clock.b.Interval = 777;
                 }},
        IdleCase{"afterASleepInAHandler", 1,
                 [](rt::VirtualDriver& vt, Clockwork&, const auto& arm) {
                   vt.at(1000, [arm] {
                     rt::sleepMs(123);
                     arm();
                   });
                 }},
        IdleCase{"overdueAfterAnotherTimersSleep", 1,
                 [](rt::VirtualDriver& vt, Clockwork& clock, const auto& arm) {
                   clock.b.Tick = [] { rt::sleepMs(37); };
                   clock.b.Interval = 200;
                   vt.at(1290, arm);
                 }},
        IdleCase{"whileAMessageBoxIsOpen", 1,
                 [](rt::VirtualDriver& vt, Clockwork&, const auto& arm) {
                   // A message box stays open from 500 until the driver closes it at 2500, so the
                   // arming at 1333 happens while the box is open.
                   vt.at(500, [] { rt::msgBox("wait", 0); });
                   vt.at(1333, arm);
                   vt.at(2500, [&vt] { vt.closeMessageBox(); });
                 }},
        IdleCase{"startedByInput", 100, [](rt::VirtualDriver& vt, Clockwork& clock, const auto& arm) {
                   // Replaces the interval runArmed set, so the timer only starts when the input
                   // at 37 gives it a period of 100.
                   clock.a.Interval = 0;
                   vt.at(37, [&clock] { clock.a.Interval = 100; });
                   vt.at(1290, arm);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Random source ------------------------------------------------------------------------------------------

TEST(RandomSource, isUniformOnTheUnitIntervalWithoutRepeats) {
  rt::VirtualDriver vt;
  constexpr int kDraws = 100000;
  std::array<int, 10> buckets{};
  std::set<float> seen;
  for (int i = 0; i < kDraws; ++i) {
    const float r = rt::rnd();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    // Since r lies in [0, 1), the index r * 10 lies in 0 to 9.
    ++buckets[static_cast<size_t>(r * 10)];
    seen.insert(r);
  }
  // With ten buckets, each should hold 10000 draws, within 1000 either way.
  for (int count : buckets) EXPECT_NEAR(count, kDraws / 10, kDraws / 100);
  // All 100000 draws are distinct.
  EXPECT_EQ(seen.size(), size_t{kDraws});
}

TEST(RandomSource, givesTheSameSequenceInEveryProgramWhateverTheClockSays) {
  std::vector<float> straight, interrupted;
  {
    rt::VirtualDriver vt;
    for (int i = 0; i < 1000; ++i) straight.push_back(rt::rnd());
  }
  {
    // A different starting counter, and the window is loaded and run for 5000 ms between the two
    // halves. Equal sequences show that neither the clock nor that run changed the draws.
    rt::VirtualDriver vt(0x12345678);
    for (int i = 0; i < 500; ++i) interrupted.push_back(rt::rnd());
    frmQuarnix::instance();
    vt.runUntil(5000);
    for (int i = 0; i < 500; ++i) interrupted.push_back(rt::rnd());
  }
  EXPECT_EQ(straight, interrupted);
}

// Load, NewGame, HaltPlay, ResumePlay ------------------------------------------------------------------

TEST_F(VirtualTime, loadedGameWindowIsAFreshHaltedBoardWithAFullHealthBar) {
  frmQuarnix& g = game();
  // 1600 is the full health bar of a freshly loaded window.
  expectFreshBoard(g, 1600);
  EXPECT_EQ(g.tmrOtherKill.Interval, 1);
  EXPECT_TRUE(g.tmrOtherKill.Enabled);
  EXPECT_EQ(g.tmrCharge.Interval, 0);
  EXPECT_EQ(g.lblCharge.Caption.get(), "Ready");
  // Nothing of the board moves before P, and tmrKills never ticks at its layout interval.
  const Snapshot loaded = snapshot(g);
  vt.runUntil(3000);
  // After 3000 ms of virtual time no key of the snapshot has changed.
  EXPECT_EQ(snapshot(g), loaded);
}

TEST_F(VirtualTime, newGameResetsTheBoardAndLeavesAloneWhatItDoesNotWrite) {
  frmQuarnix& g = game();
  dirtyBoard(g);
  const Snapshot before = snapshot(g);
  g.NewGame();
  expectFreshBoard(g, 1575);

  // The keys either HaltPlay or NewGame itself writes; any other key must still hold its dirty
  // value afterwards.
  std::set<std::string> writes = haltPlayWrites();
  for (const char* key : {"lblCharge.Visible", "progbarCharge.Visible", "progbarCharge.Value", "lblLock.Caption",
                          "imgYou.Left", "imgYou.Visible", "lblDead.Caption", "imgBlast.Visible", "shpHealth.Left",
                          "shpHealth.Top", "shpHealth.BorderColor", "shpHealth.Visible", "shpHealth.Width",
                          "imgFiah.Left", "imgFiah.Top", "imgFiah.Picture", "tmrCharge.Enabled", "lineKill.Visible",
                          "blnShotActive", "intCheezHits", "blnCharging", "blnCharged", "blnDead", "blnGameOver",
                          "blnInvincible", "blnCheezDead", "intYouSpeed", "intCheezSpeed", "intSpinFrame"}) {
    writes.insert(key);
  }
  for (int n = 0; n < 6; ++n) {
    writes.insert("blnOpp" + std::to_string(n) + "Out");
    for (const char* p : {".Left", ".Top", ".Width", ".Height", ".Visible"}) {
      writes.insert("imgOpponent" + std::to_string(n) + p);
    }
  }
  const Snapshot after = snapshot(g);
  // Checks every recorded key, so a write outside the list shows up by name.
  for (const auto& [key, value] : before) {
    if (!writes.contains(key)) {
      EXPECT_EQ(after.at(key), value) << key;
    }
  }
  // What a game left behind that NewGame keeps, as the dirty board shows it.
  EXPECT_EQ(g.lblCharge.Caption.get(), "Charging");
  EXPECT_EQ(g.tmrCharge.Interval, 1);
  EXPECT_EQ(g.shpHealth.BackColor, kRed);
  EXPECT_EQ(g.lineKill.X1, 10.0f);
  EXPECT_TRUE(g.imgBoom.Visible);
}

TEST_F(VirtualTime, newGameTwiceLeavesTheSameStateAsOnce) {
  frmQuarnix& g = game();
  dirtyBoard(g);
  g.NewGame();
  const Snapshot once = snapshot(g);
  g.NewGame();
  EXPECT_EQ(snapshot(g), once);
}

TEST_F(VirtualTime, haltPlayStopsOnlyPlayAndTwiceLeavesTheSameStateAsOnce) {
  frmQuarnix& g = game();
  // Opponent 2 is launched at once by the launcher's first tick; the charge is under way.
  vt.scriptRandom({0.42f, 0.0f});
  startPlaying();
  // Space 40 ms after play starts begins the charge, which the assertion on tmrCharge.Interval
  // confirms.
  keyDown(vt.nowMs() + 40, vk::Space);
  vt.runFor(100);
  ASSERT_TRUE(g.blnPlaying);
  ASSERT_TRUE(g.imgOpponent[2].Visible);
  ASSERT_EQ(g.tmrCharge.Interval, 1);

  const Snapshot playing = snapshot(g);
  g.HaltPlay();
  const Snapshot halted = snapshot(g);
  // Every key the halt changed is one HaltPlay writes, so it stops play without touching the rest
  // of the board.
  for (const std::string& key : changedKeys(playing, halted)) EXPECT_TRUE(haltPlayWrites().contains(key)) << key;
  expectHalted(g);
  // A second halt changes nothing.
  g.HaltPlay();
  EXPECT_EQ(snapshot(g), halted);
}

struct HaltDuringResume {
  const char* name;
  std::function<void(frmQuarnix&)> act;
};

class HaltInsideResumeWait : public VirtualTime, public ::testing::WithParamInterface<HaltDuringResume> {};

TEST_P(HaltInsideResumeWait, keepsPlayHaltedWithTheBossStill) {
  frmQuarnix& g = game();
  // Starts the game from the title window; P at 100 then resumes play, and the action at 300 falls
  // inside the half second before the board starts.
  vt.run([this] { title().StartGame(); });
  keyDown(100, vk::P);
  at(300, [&] { GetParam().act(g); });
  vt.runUntil(2000);
  expectHalted(g);
  // The boss has not moved and its spin is still at frame 0, so the halt also cancelled the
  // pending start of the board.
  EXPECT_EQ(g.imgFiah.Left, 2040.0f);
  EXPECT_EQ(g.intSpinFrame, 0);
  EXPECT_TRUE(g.imgFiah.Picture.get() == g.imgFire[0].Picture.get());
}

// Three ways to halt during the resume: a fresh press of P, an auto-repeated key-down with no
// key-up, and opening the game menu.
INSTANTIATE_TEST_SUITE_P(
    ResumePlay, HaltInsideResumeWait,
    ::testing::Values(HaltDuringResume{"secondPress",
                                       [](frmQuarnix& g) {
                                         g.keyUp(vk::P, 0);
                                         g.keyDown(vk::P, 0);
                                       }},
                      HaltDuringResume{"autoRepeat", [](frmQuarnix& g) { g.keyDown(vk::P, 0); }},
                      HaltDuringResume{"gameMenuOpened", [](frmQuarnix& g) { g.openMenu(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VirtualTime, resumeRestartsOnlyVisibleOpponentsAndStartsTheBoardHalfASecondLater) {
  frmQuarnix& g = game();
  vt.run([this] { title().StartGame(); });
  // Opponent 2 is made visible, so it counts as in play when resumed.
  g.imgOpponent[2].Visible = true;
  // A launch cut short by a halt leaves a hidden opponent's timer at interval 1.
  g.tmrOpp4.Interval = 1;
  keyDown(100, vk::P);
  // At 300, 200 ms after P, the resume is still inside its half second.
  at(300, [&] {
    EXPECT_TRUE(g.blnPlaying);
    EXPECT_TRUE(g.imgPlay.Visible);
    EXPECT_FALSE(g.imgPause.Visible);
    for (int n = 0; n < 6; ++n) {
      EXPECT_TRUE(g.OpponentTimer(n).Enabled) << "tmrOpp" << n;
      // Every opponent timer is enabled, but only visible opponent 2 and the leftover tmrOpp4 have
      // interval 1.
      EXPECT_EQ(g.OpponentTimer(n).Interval, n == 2 || n == 4 ? 1 : 0) << "tmrOpp" << n;
    }
    // Opponent 2 has already moved down from its starting Top of 1920.
    EXPECT_GT(g.imgOpponent[2].Top, 1920.0f);
    for (rt::Timer* t : {&g.tmrMain, &g.tmrBigCheez, &g.tmrKills, &g.tmrSpinny}) EXPECT_EQ(t->Interval, 0);
    EXPECT_EQ(g.imgFiah.Left, 2040.0f);
  });
  vt.runUntil(700);
  // By 700, 600 ms after P, the board timers run at interval 1 and the boss has moved.
  for (rt::Timer* t : {&g.tmrMain, &g.tmrBigCheez, &g.tmrKills, &g.tmrSpinny}) EXPECT_EQ(t->Interval, 1);
  EXPECT_NE(g.imgFiah.Left, 2040.0f);
}

TEST_F(VirtualTime, resumeEndsWithTheShipLevelEvenIfAnArrowBankedItDuringTheHalfSecond) {
  frmQuarnix& g = game();
  vt.run([this] { title().StartGame(); });
  keyDown(100, vk::P);
  // Left arrow at 200, during the resume's half second, banks the ship without moving it.
  keyDown(200, vk::Left);
  at(300, [&] {
    EXPECT_TRUE(g.imgYou.Picture.get() == g.imgShipLeft.Picture.get());
    EXPECT_EQ(g.imgYou.Left, 2520.0f);
  });
  vt.runUntil(700);
  // After the resume the ship is level again, and the held arrow has moved it left of 2520.
  EXPECT_TRUE(g.imgYou.Picture.get() == g.imgShipStraight.Picture.get());
  EXPECT_LT(g.imgYou.Left, 2520.0f);
}
