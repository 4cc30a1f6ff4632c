// Micro-benchmarks of painting, dispatching and waiting, with a plain copy of one frame as the yardstick.
// The program runs in virtual time on Qt's offscreen platform, so nothing here depends on a display.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/frmQuarnix.h"
#include "runtime/qt_internal.h"
#include "runtime/virtual_driver.h"
#include "screens/frmTitle.h"

namespace {

constexpr int16_t kKeyP = 80, kKeySpace = 32;

QSize clientSize(const rt::Form& form) {
  return {rt::toPixels(form.settings().clientWidth), rt::toPixels(form.settings().clientHeight)};
}

// Paints the form's windowless controls over its whole client area, as one paint event would.
void paintFrames(benchmark::State& state, const rt::Form& form) {
  const QSize size = clientSize(form);
  QImage frame(size, QImage::Format_RGB32);
  const rt::PixelRect all{0, 0, size.width(), size.height()};
  for (auto _ : state) {
    QPainter painter(&frame);
    rt::PaintContext context{painter};
    form.paint(context, all);
    painter.end();
    benchmark::DoNotOptimize(frame.constBits());
  }
}

// The game window as a game in play shows it: the player can no longer die, so play never stops.
void startPlaying(rt::VirtualDriver& vt) {
  vt.setSoundLengthMs(1000);
  vt.run([] { frmTitle::instance().StartGame(); });
  frmQuarnix& game = frmQuarnix::instance();
  game.blnInvincible = true;
  vt.run([&game] { game.keyDown(kKeyP, 0); });
  vt.run([&game] { game.keyUp(kKeyP, 0); });
  vt.runFor(3000);  // opponents on their way down, the boss spinning and moving
}

void BM_PaintGameFrame_EveryControlShown(benchmark::State& state) {
  rt::VirtualDriver vt;
  frmQuarnix& game = frmQuarnix::instance();
  for (rt::Control* control : game.controls()) {
    if (!control->windowed()) control->Visible = true;
  }
  paintFrames(state, game);
}
BENCHMARK(BM_PaintGameFrame_EveryControlShown);

void BM_PaintGameFrame_InPlay(benchmark::State& state) {
  rt::VirtualDriver vt;
  startPlaying(vt);
  paintFrames(state, frmQuarnix::instance());
}
BENCHMARK(BM_PaintGameFrame_InPlay);

void BM_PaintTitle(benchmark::State& state) {
  rt::VirtualDriver vt;
  frmTitle& title = frmTitle::instance();
  vt.run([&title] { title.Visible = true; });
  paintFrames(state, title);
}
BENCHMARK(BM_PaintTitle);

// The title with its three buttons, as Qt renders the whole client widget.
void BM_RenderTitleWithButtons(benchmark::State& state) {
  rt::VirtualDriver vt;
  frmTitle& title = frmTitle::instance();
  vt.run([&title] { title.Visible = true; });
  for (auto _ : state) benchmark::DoNotOptimize(rt::renderClient(title).constBits());
}
BENCHMARK(BM_RenderTitleWithButtons);

// The yardstick: copying one game frame's pixels.
void BM_CopyGameFrame_Memcpy(benchmark::State& state) {
  const size_t bytes = 384 * 407 * 4;
  std::vector<char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_CopyGameFrame_Memcpy);

// One dispatch with as many timers as the game window has, all due, their ticks doing nothing: the
// scheduler alone, on a clock of its own.
void BM_Dispatch_EveryTimerDue_EmptyTicks(benchmark::State& state) {
  uint64_t now = 0;
  rt::Scheduler scheduler([&now] { return now; });
  std::array<rt::Timer, 12> timers;
  for (rt::Timer& timer : timers) {
    timer.Interval = 1;
    timer.Tick = [] {};
    scheduler.add(timer);
  }
  for (auto _ : state) {
    now += rt::kMinimumTickMs;  // every timer due again
    scheduler.dispatch();
  }
  for (rt::Timer& timer : timers) scheduler.remove(timer);
}
BENCHMARK(BM_Dispatch_EveryTimerDue_EmptyTicks);

// One 16 ms step of a game in play with every timer active (Space held: the charge timer runs too),
// the game's own handlers included.
void BM_Dispatch_EveryTimerActive_InPlay(benchmark::State& state) {
  rt::VirtualDriver vt;
  startPlaying(vt);
  frmQuarnix& game = frmQuarnix::instance();
  vt.run([&game] { game.keyDown(kKeySpace, 0); });
  rt::Scheduler& scheduler = vt.program().scheduler();
  const uint64_t before = scheduler.dispatches();
  for (auto _ : state) vt.runFor(rt::kMinimumTickMs);
  state.counters["dispatches/step"] =
      benchmark::Counter(double(scheduler.dispatches() - before) / double(state.iterations()));
}
// Virtual time is bounded, so each of these runs a fixed count.
BENCHMARK(BM_Dispatch_EveryTimerActive_InPlay)->Iterations(100000);

// Wait(100) in virtual time: ten slices, a dispatch after each.
void BM_Wait100_Virtual_HaltedGame(benchmark::State& state) {
  rt::VirtualDriver vt;
  vt.run([] { frmTitle::instance().StartGame(); });
  frmQuarnix& game = frmQuarnix::instance();
  for (auto _ : state) game.Wait(100);
}
BENCHMARK(BM_Wait100_Virtual_HaltedGame)->Iterations(20000);

void BM_Wait100_Virtual_InPlay(benchmark::State& state) {
  rt::VirtualDriver vt;
  startPlaying(vt);
  frmQuarnix& game = frmQuarnix::instance();
  for (auto _ : state) game.Wait(100);
}
BENCHMARK(BM_Wait100_Virtual_InPlay)->Iterations(20000);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
