// Reads pixels of the X screen for the end-to-end tests, in one quick call each: forking ImageMagick for
// every check took up to a second on a busy machine, too slow to see brief pictures or to time anything.
//
//   e2e_probe OX OY count X Y W H COND      the number of pixels of the rectangle that meet COND
//   e2e_probe OX OY span X Y W COND         "first last" x of the row's pixels that meet COND, or status 1
//   e2e_probe OX OY hash X Y W H            a hash of the rectangle's pixels
//   e2e_probe OX OY test CHECK...           status 0 when every check holds; CHECK is
//                                           at_least|at_most N X Y W H COND. All checks are judged on
//                                           one picture of the screen.
//   e2e_probe OX OY until SECONDS [PID] CHECK...
//       samples every few milliseconds until every check holds; prints "NOT HELD" in epoch milliseconds:
//       the start of the last sample where they did not hold (or of the first sample) and the end of the
//       first sample where they held, so that the change happened between the two. Status 1 when the time
//       is up, 3 when the process PID (0: none) ends first.
//   e2e_probe OX OY window REGEX W MIN-H MAX-H
//                                           "ID W H" of each shown window (not a popup) whose name matches
//                                           and whose size fits (W 0: any width), or status 1
//   e2e_probe OX OY geometry ID             "X Y W H" of the shown window on the screen, or status 1
//   e2e_probe OX OY popup                   status 0 when a popup (a menu: override-redirect) shows
//   e2e_probe OX OY hold-until-window KEY SECONDS PID
//       presses KEY and holds it until a new top-level window (not a popup) is created; that moment, gives
//       the keyboard focus back to the window that had it and releases KEY there: a key let go just before
//       a new window takes the focus. Status 1 when the time is up, 3 when the process PID ends first; the
//       key is released then too.
//   e2e_probe OX OY frames CHANGES SECONDS X Y W H
//       samples the rectangle every few milliseconds until its picture has changed CHANGES times or the
//       time is up; prints "START END CHANGES DISTINCT": the first sample's start, the last sample's end, the
//       changes seen and the different pictures seen.
//
// Positions are relative to the origin (OX, OY) of the screen. COND is a condition on the pixel's r, g, b,
// hi (its brightest channel) and lo (its darkest) written as in awk: numbers, + -, comparisons, ! && || ().
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <malloc.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

enum Channel { R, G, B, HI, LO };

struct Expr {
  virtual ~Expr() = default;
  virtual int eval(const int* v) const = 0;
};
using ExprPtr = std::unique_ptr<Expr>;

struct Number : Expr {
  int n;
  explicit Number(int value) : n(value) {}
  int eval(const int*) const override { return n; }
};
struct Var : Expr {
  Channel c;
  explicit Var(Channel channel) : c(channel) {}
  int eval(const int* v) const override { return v[c]; }
};
struct Not : Expr {
  ExprPtr a;
  explicit Not(ExprPtr e) : a(std::move(e)) {}
  int eval(const int* v) const override { return !a->eval(v); }
};
// The operator is not kept as text: it is judged for every pixel of every sample.
enum class Op { Or, And, Plus, Minus, Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };
struct Binary : Expr {
  Op op;
  ExprPtr a, b;
  Binary(Op o, ExprPtr l, ExprPtr r) : op(o), a(std::move(l)), b(std::move(r)) {}
  int eval(const int* v) const override {
    if (op == Op::And) return a->eval(v) && b->eval(v);
    if (op == Op::Or) return a->eval(v) || b->eval(v);
    const int x = a->eval(v), y = b->eval(v);
    switch (op) {
      case Op::Plus: return x + y;
      case Op::Minus: return x - y;
      case Op::Less: return x < y;
      case Op::LessEqual: return x <= y;
      case Op::Greater: return x > y;
      case Op::GreaterEqual: return x >= y;
      case Op::Equal: return x == y;
      default: return x != y;
    }
  }
};

class Parser {
 public:
  explicit Parser(std::string text) : s_(std::move(text)) {}
  ExprPtr parse() {
    ExprPtr e = orExpr();
    skip();
    if (p_ != s_.size()) throw std::runtime_error("unexpected '" + s_.substr(p_) + "' in " + s_);
    return e;
  }

 private:
  void skip() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  bool eat(const std::string& op) {
    skip();
    if (s_.compare(p_, op.size(), op) != 0) return false;
    // "<" must not take the first half of "<=", nor "!" of "!=".
    if (op.size() == 1 && p_ + 1 < s_.size() && s_[p_ + 1] == '=' && op != "=") return false;
    p_ += op.size();
    return true;
  }
  ExprPtr orExpr() {
    ExprPtr e = andExpr();
    while (eat("||")) e = std::make_unique<Binary>(Op::Or, std::move(e), andExpr());
    return e;
  }
  ExprPtr andExpr() {
    ExprPtr e = comparison();
    while (eat("&&")) e = std::make_unique<Binary>(Op::And, std::move(e), comparison());
    return e;
  }
  ExprPtr comparison() {
    ExprPtr e = sum();
    static const std::pair<const char*, Op> ops[] = {{"<=", Op::LessEqual}, {">=", Op::GreaterEqual},
                                                     {"==", Op::Equal},     {"!=", Op::NotEqual},
                                                     {"<", Op::Less},       {">", Op::Greater}};
    for (const auto& [text, op] : ops) {
      if (eat(text)) return std::make_unique<Binary>(op, std::move(e), sum());
    }
    return e;
  }
  ExprPtr sum() {
    ExprPtr e = unary();
    for (;;) {
      if (eat("+")) e = std::make_unique<Binary>(Op::Plus, std::move(e), unary());
      else if (eat("-")) e = std::make_unique<Binary>(Op::Minus, std::move(e), unary());
      else return e;
    }
  }
  ExprPtr unary() {
    if (eat("!")) return std::make_unique<Not>(unary());
    if (eat("-")) return std::make_unique<Binary>(Op::Minus, std::make_unique<Number>(0), unary());
    if (eat("(")) {
      ExprPtr e = orExpr();
      if (!eat(")")) throw std::runtime_error("missing ')' in " + s_);
      return e;
    }
    skip();
    const size_t start = p_;
    if (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) {
      while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
      return std::make_unique<Number>(std::stoi(s_.substr(start, p_ - start)));
    }
    while (p_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[p_]))) ++p_;
    const std::string name = s_.substr(start, p_ - start);
    if (name == "r") return std::make_unique<Var>(R);
    if (name == "g") return std::make_unique<Var>(G);
    if (name == "b") return std::make_unique<Var>(B);
    if (name == "hi") return std::make_unique<Var>(HI);
    if (name == "lo") return std::make_unique<Var>(LO);
    throw std::runtime_error("unknown term at '" + s_.substr(start) + "' in " + s_);
  }

  std::string s_;
  size_t p_ = 0;
};

int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int onXError(Display* display, XErrorEvent* error) {
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "e2e_probe: X error: %s (is the rectangle on the screen?)\n", text);
  std::exit(2);
}

struct Rect {
  int x, y, w, h;
};

// The smallest rectangle that holds both.
Rect unite(const Rect& a, const Rect& b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

// The pixels of a rectangle of the screen as "r g b" triples, row by row.
struct Picture {
  Rect area;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const {
    return &rgb[(static_cast<size_t>(y - area.y) * area.w + (x - area.x)) * 3];
  }
};

class Screen {
 public:
  Screen(int ox, int oy) : ox_(ox), oy_(oy) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) throw std::runtime_error("cannot open the display");
    XSetErrorHandler(onXError);
  }
  ~Screen() { XCloseDisplay(display_); }

  // The shown windows on the screen (no window manager runs: they are the root's children).
  std::vector<std::pair<Window, XWindowAttributes>> shownWindows() const {
    std::vector<std::pair<Window, XWindowAttributes>> shown;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return shown;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
        shown.emplace_back(children[i], a);
    }
    if (children) XFree(children);
    return shown;
  }

  // _NET_WM_NAME, or WM_NAME where there is none.
  std::string nameOf(Window w) const {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    std::string name;
    if (XGetWindowProperty(display_, w, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
            Success && data) {
      name.assign(reinterpret_cast<char*>(data), items);
      XFree(data);
      return name;
    }
    char* wmName = nullptr;
    if (XFetchName(display_, w, &wmName) && wmName) {
      name = wmName;
      XFree(wmName);
    }
    return name;
  }

  Display* display() const { return display_; }

  // The rectangle's pixels, from one request.
  Picture grab(const Rect& r) const {
    const std::unique_ptr<XImage, int (*)(XImage*)> image(
        XGetImage(display_, DefaultRootWindow(display_), ox_ + r.x, oy_ + r.y, r.w, r.h, AllPlanes, ZPixmap),
        [](XImage* i) { return XDestroyImage(i); });
    if (!image) throw std::runtime_error("cannot read the screen");
    return {r, decode(*image)};
  }

 private:
  // Read straight from the image's bytes: XGetPixel for each pixel of a large rectangle kept a processor
  // busy. Xvfb's 24-bit screens hold a pixel in 4 bytes (or 3), a byte a channel.
  static std::vector<uint8_t> decode(const XImage& image) {
    const int bytes = image.bits_per_pixel / 8;
    const int r = channelByte(image, image.red_mask), g = channelByte(image, image.green_mask),
              b = channelByte(image, image.blue_mask);
    if (image.format != ZPixmap || (bytes != 3 && bytes != 4) || r < 0 || g < 0 || b < 0)
      throw std::runtime_error("the screen has " + std::to_string(image.bits_per_pixel) +
                               "-bit pixels of depth " + std::to_string(image.depth) +
                               "; the probe reads 24-bit colour, as Xvfb -screen 0 WxHx24 gives");
    std::vector<uint8_t> rgb(static_cast<size_t>(image.width) * image.height * 3);
    uint8_t* out = rgb.data();
    const auto* data = reinterpret_cast<const uint8_t*>(image.data);
    for (int y = 0; y < image.height; ++y) {
      const uint8_t* p = data + static_cast<size_t>(y) * image.bytes_per_line;
      for (int x = 0; x < image.width; ++x, p += bytes) {
        *out++ = p[r];
        *out++ = p[g];
        *out++ = p[b];
      }
    }
    return rgb;
  }

  // Which of a pixel's bytes holds the channel of this mask, or -1 when the channel is not one whole byte.
  static int channelByte(const XImage& image, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    const int bytes = image.bits_per_pixel / 8;
    if (mask != 0xff || shift % 8 != 0 || shift / 8 >= bytes) return -1;
    return image.byte_order == LSBFirst ? shift / 8 : bytes - 1 - shift / 8;
  }

  Display* display_;
  int ox_, oy_;
};

// Calls f(index, matches) for every pixel of the rectangle r of the picture, row by row. A pixel like the
// one before it, as most of a black board is, is not judged again.
template <typename F>
void forEachPixel(const Picture& picture, const Rect& r, const Expr& cond, F f) {
  int v[5];
  size_t i = 0;
  uint32_t last = UINT32_MAX;
  bool matches = false;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint8_t* p = picture.at(r.x, y);
    for (int x = 0; x < r.w; ++x, p += 3) {
      const uint32_t rgb = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      if (rgb != last) {
        v[R] = p[0], v[G] = p[1], v[B] = p[2];
        v[HI] = std::max({v[R], v[G], v[B]});
        v[LO] = std::min({v[R], v[G], v[B]});
        matches = cond.eval(v) != 0;
        last = rgb;
      }
      f(i++, matches);
    }
  }
}

long countOf(const Picture& picture, const Rect& r, const Expr& cond) {
  long n = 0;
  forEachPixel(picture, r, cond, [&](size_t, bool m) { n += m; });
  return n;
}

uint64_t hashOf(const Picture& picture) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (uint8_t byte : picture.rgb) h = (h ^ byte) * 1099511628211ull;
  return h;
}

struct Check {
  bool atLeast;
  long n;
  Rect rect;
  ExprPtr cond;
};

int toInt(const char* s) {
  char* end;
  const long v = std::strtol(s, &end, 10);
  if (*s == '\0' || *end != '\0') throw std::runtime_error(std::string("not a number: ") + s);
  return static_cast<int>(v);
}

Rect rectAt(char** a) { return {toInt(a[0]), toInt(a[1]), toInt(a[2]), toInt(a[3])}; }

std::vector<Check> parseChecks(int argc, char** argv) {
  std::vector<Check> checks;
  for (int i = 0; i < argc; i += 7) {
    const std::string kind = argv[i];
    if ((kind != "at_least" && kind != "at_most") || i + 7 > argc)
      throw std::runtime_error("a check is: at_least|at_most N X Y W H CONDITION");
    checks.push_back({kind == "at_least", toInt(argv[i + 1]), rectAt(argv + i + 2), Parser(argv[i + 6]).parse()});
  }
  if (checks.empty()) throw std::runtime_error("no check given");
  return checks;
}

// The checks are judged on one picture of the area they cover, taken at once: one request a sample, not
// one a check, costs the X server less, and no check sees a later frame than another.
bool allHold(const Screen& screen, const std::vector<Check>& checks) {
  Rect area = checks.front().rect;
  for (const Check& c : checks) area = unite(area, c.rect);
  const Picture picture = screen.grab(area);
  for (const Check& c : checks) {
    const long n = countOf(picture, c.rect, *c.cond);
    if (c.atLeast ? n < c.n : n > c.n) return false;
  }
  return true;
}

// A process that has ended, reaped or not.
bool ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] == 'Z';
}

// Yields the processor between samples, so that the game and the X server keep their share. A sample of
// the whole board takes a few milliseconds: with 4 ms between samples the probe and the X server took
// some 13 % and 5 % of a processor, against 30 % and 10 % with 1 ms, and still see every frame of a
// 100 ms animation many times.
void breathe() { std::this_thread::sleep_for(std::chrono::milliseconds(4)); }

int run(int argc, char** argv) {
  if (argc < 4) throw std::runtime_error("usage: e2e_probe OX OY count|span|hash|test|until|popup|frames ...");
  const Screen screen(toInt(argv[1]), toInt(argv[2]));
  const std::string command = argv[3];
  char** a = argv + 4;
  const int n = argc - 4;

  if (command == "count" && n == 5) {
    const Rect r = rectAt(a);
    std::printf("%ld\n", countOf(screen.grab(r), r, *Parser(a[4]).parse()));
    return 0;
  }
  if (command == "span" && n == 4) {
    const Rect r{toInt(a[0]), toInt(a[1]), toInt(a[2]), 1};
    long first = -1, last = -1;
    forEachPixel(screen.grab(r), r, *Parser(a[3]).parse(), [&](size_t i, bool m) {
      if (!m) return;
      if (first < 0) first = r.x + static_cast<long>(i);
      last = r.x + static_cast<long>(i);
    });
    if (first < 0) return 1;
    std::printf("%ld %ld\n", first, last);
    return 0;
  }
  if (command == "hash" && n == 4) {
    std::printf("%016llx\n", static_cast<unsigned long long>(hashOf(screen.grab(rectAt(a)))));
    return 0;
  }
  if (command == "popup" && n == 0) {
    for (const auto& [w, a] : screen.shownWindows()) {
      if (a.override_redirect) return 0;
    }
    return 1;
  }
  if (command == "window" && n == 4) {
    const std::regex name(a[0]);
    const int width = toInt(a[1]), minHeight = toInt(a[2]), maxHeight = toInt(a[3]);
    int found = 0;
    for (const auto& [w, attr] : screen.shownWindows()) {
      if (!attr.override_redirect && (width == 0 || attr.width == width) && attr.height >= minHeight &&
          attr.height <= maxHeight && std::regex_search(screen.nameOf(w), name)) {
        std::printf("%lu %d %d\n", w, attr.width, attr.height);
        ++found;
      }
    }
    return found ? 0 : 1;
  }
  if (command == "geometry" && n == 1) {
    const Window id = std::strtoul(a[0], nullptr, 10);
    for (const auto& [w, attr] : screen.shownWindows()) {
      if (w != id) continue;
      int x, y;
      Window child;
      XTranslateCoordinates(screen.display(), w, DefaultRootWindow(screen.display()), 0, 0, &x, &y, &child);
      std::printf("%d %d %d %d\n", x, y, attr.width, attr.height);
      return 0;
    }
    return 1;
  }
  if (command == "test") return allHold(screen, parseChecks(n, a)) ? 0 : 1;
  if (command == "until" && n >= 2) {
    const int64_t deadline = nowMs() + static_cast<int64_t>(std::atof(a[0]) * 1000);
    const bool hasPid = n % 7 == 2;
    const int pid = hasPid ? toInt(a[1]) : 0;
    const std::vector<Check> checks = parseChecks(n - (hasPid ? 2 : 1), a + (hasPid ? 2 : 1));
    int64_t notHeld = nowMs();
    for (;;) {
      const int64_t start = nowMs();
      const bool gone = pid && ended(pid);
      if (allHold(screen, checks)) {
        std::printf("%lld %lld\n", static_cast<long long>(notHeld), static_cast<long long>(nowMs()));
        return 0;
      }
      if (gone) return 3;
      if (start >= deadline) return 1;
      notHeld = start;
      breathe();
    }
  }
  if (command == "hold-until-window" && n == 3) {
    Display* d = screen.display();
    const KeySym symbol = XStringToKeysym(a[0]);
    const KeyCode key = symbol == NoSymbol ? 0 : XKeysymToKeycode(d, symbol);
    if (key == 0) throw std::runtime_error(std::string("no such key: ") + a[0]);
    const int64_t deadline = nowMs() + static_cast<int64_t>(std::atof(a[1]) * 1000);
    const int pid = toInt(a[2]);
    Window focus;
    int revertTo;
    XGetInputFocus(d, &focus, &revertTo);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XSync(d, False);
    int status = 0;
    bool created = false;
    while (!created && status == 0) {
      while (!created && XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        created = event.type == CreateNotify && !event.xcreatewindow.override_redirect;
      }
      if (created) break;
      if (pid && ended(pid)) status = 3;
      else if (nowMs() >= deadline) status = 1;
      pollfd fd{ConnectionNumber(d), POLLIN, 0};
      if (status == 0) poll(&fd, 1, 20);
    }
    // Sent in one flush, which the server handles at one go: the new window's program cannot move the focus
    // between the two.
    if (status == 0) XSetInputFocus(d, focus, revertTo, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    XSync(d, False);
    return status;
  }
  if (command == "frames" && n == 6) {
    const int wanted = toInt(a[0]);
    const int64_t start = nowMs(), deadline = start + static_cast<int64_t>(std::atof(a[1]) * 1000);
    const Rect r = rectAt(a + 2);
    uint64_t last = hashOf(screen.grab(r));
    std::set<uint64_t> distinct{last};
    int changes = 0;
    while (changes < wanted && nowMs() < deadline) {
      breathe();
      const uint64_t h = hashOf(screen.grab(r));
      if (h != last) ++changes, distinct.insert(h), last = h;
    }
    std::printf("%lld %lld %d %zu\n", static_cast<long long>(start), static_cast<long long>(nowMs()), changes,
                distinct.size());
    return 0;
  }
  throw std::runtime_error("unknown command or wrong arguments: " + command);
}

}  // namespace

int main(int argc, char** argv) {
  // Memory freed after a sample is kept for the next, even a whole screen's (5 MiB): otherwise each
  // sample's image comes in fresh pages, whose faults cost more than reading the image.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "e2e_probe: %s\n", e.what());
    return 2;
  }
}
