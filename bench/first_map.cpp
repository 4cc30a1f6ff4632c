// Starts a command and reports how long it took until its first top-level window was mapped on the X
// display, as seen by the X server. Prints "PID MILLISECONDS" at that moment, then waits for the command
// to end, so that the caller can measure the running process and stop it.
//   quarnix-first-map COMMAND [ARG...]

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

double nowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

constexpr double kGiveUpMs = 30000;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
    return 2;
  }
  // Listening before the command starts, so that no map can be missed.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = nowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    _exit(127);
  }

  double mappedMs = -1;
  while (mappedMs < 0) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) mappedMs = nowMs() - start;
    }
    if (mappedMs >= 0) break;
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "%s: %s ended before it showed a window\n", argv[0], argv[1]);
      return 1;
    }
    if (nowMs() - start > kGiveUpMs) {
      std::fprintf(stderr, "%s: %s showed no window in time\n", argv[0], argv[1]);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return 1;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 10);
  }
  std::printf("%d %.1f\n", static_cast<int>(pid), mappedMs);
  std::fflush(stdout);
  XCloseDisplay(display);

  int status;
  waitpid(pid, &status, 0);
  return 0;
}
