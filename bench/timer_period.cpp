// Measures the period of an Interval 1 timer on the real Qt driver: its ticks over two seconds of real
// time, with nothing else waiting. Prints the median, lowest and highest period in milliseconds, and the
// processor time the program used per tick.

#include <QApplication>
#include <QElapsedTimer>
#include <ctime>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "runtime/controls.h"
#include "runtime/qt_driver.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int runMs = 2000;
  if (argc > 1) runMs = std::max(100, std::atoi(argv[1]));
  rt::QtDriver driver;
  QElapsedTimer clock;
  std::vector<double> ticksMs;
  rt::Timer timer;
  timer.Interval = 1;
  timer.Tick = [&] { ticksMs.push_back(double(clock.nsecsElapsed()) / 1e6); };
  const auto cpuNs = [] {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
  };
  driver.pump(false);  // start-up work done before the measurement
  const double cpuStart = cpuNs();
  clock.start();
  driver.program().scheduler().add(timer);
  driver.pumpUntil([&] { return clock.elapsed() >= runMs; }, runMs + 1000);
  driver.program().scheduler().remove(timer);
  const double cpuUsPerTick = (cpuNs() - cpuStart) / 1e3 / double(std::max<size_t>(1, ticksMs.size()));

  std::vector<double> periods;
  for (size_t i = 1; i < ticksMs.size(); ++i) periods.push_back(ticksMs[i] - ticksMs[i - 1]);
  if (periods.empty()) {
    std::fprintf(stderr, "the timer never ticked twice\n");
    return 1;
  }
  std::sort(periods.begin(), periods.end());
  std::printf("ticks %zu median_ms %.2f min_ms %.2f max_ms %.2f cpu_us_per_tick %.1f\n", ticksMs.size(),
              periods[periods.size() / 2], periods.front(), periods.back(), cpuUsPerTick);
  return 0;
}
