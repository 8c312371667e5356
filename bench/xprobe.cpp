// Watches desktop programs from outside, on the X display in $DISPLAY, as a person at the screen
// would notice them: when a window first shows its buttons, how quickly a button runs from the
// pointer, how regularly a timer moves one, and how often an idle process wakes up.
//
//   xprobe startup RUNS WARMUP LABEL:TITLE:PATH ...   start-up time and peak memory, interleaved
//   xprobe motion PATH MOVES BURSTS [PACE_MS]              pointer motion over the runaway button
//   xprobe timer PATH FLOOR TICKS IDLE_SECONDS         timer ticks, then idle cost when caught
//
// Every figure is printed as a line "RESULT <name> <value>" for bench/run.sh to collect.
// Painting is seen through the DAMAGE extension; the display, the programs, the pointer and the
// screen are the end-to-end tests' own (tests/support), as is the runaway button's walk.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "scenarios.h"
#include "x_session.h"

namespace {

// ---- Time ----

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void SleepUntilMs(double deadline) {
  timespec t{};
  const double whole = std::floor(deadline / 1e3);
  t.tv_sec = static_cast<time_t>(whole);
  t.tv_nsec = static_cast<long>((deadline - whole * 1e3) * 1e6);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Result(const std::string& name, double value) { std::printf("RESULT %s %.4f\n", name.c_str(), value); }

// Ends the run: main reports it, after the programs started so far have been stopped.
[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

using e2e::Picture;
using e2e::Program;
using e2e::Rect;
using e2e::Session;

// ---- Processes ----

// The peak resident size so far (VmHWM), in KiB.
long PeakSoFarKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// What the scheduler knows of a process, summed over its threads: time on a CPU, and how often
// it went to sleep by itself (each such sleep ends in a wake-up; being preempted by another
// process on a busy machine is not counted).
struct Sched {
  double cpuMs = 0;
  long runs = 0;
  int threads = 0;
};

Sched ReadSched(pid_t pid) {
  Sched s;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream stat(task.path() / "schedstat");
    double ns = 0;
    if (!(stat >> ns)) continue;
    s.cpuMs += ns / 1e6;
    ++s.threads;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) s.runs += std::atol(line.c_str() + 24);
    }
  }
  return s;
}

// ---- The display ----

std::string Str(const Rect& r) { return e2e::ToString(r); }

// The display as the watcher sees it: the session's, plus the paint notices of the windows it
// watches and the pointer motion it listens to.
class X {
 public:
  X() : session_(e2e::SessionOptions{.display = DisplayName()}) {
    d_ = session_.X();
    int error = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(d_, &damageEvent_, &error)) Fail("the display has no DAMAGE extension");
    if (!XTestQueryExtension(d_, &error, &error, &major, &minor)) Fail("the display has no XTEST extension");
    root_ = DefaultRootWindow(d_);
    XSync(d_, False);
  }
  ~X() { Forget(); }
  Display* D() const { return d_; }
  Session& S() { return session_; }

  std::optional<Picture> Capture(::Window w) {
    if (!session_.Viewable(w)) return std::nullopt;
    return session_.CaptureClient(w);
  }

  // A window shows its buttons when a light face colour covers most of it and there is dark
  // ink (captions, outlines) on it: neither an unpainted window (the server's background, or
  // what lay beneath) nor a half-drawn one passes.
  bool Painted(::Window w) {
    const auto img = Capture(w);
    if (!img) return false;
    const auto [face, count] = img->Dominant();
    const bool light = face.r + face.g + face.b > 450;
    const Rect all = img->Area();
    const int dark = img->CountDarkerThan(all, 0x60);
    if (std::getenv("XPROBE_TRACE")) {
      std::fprintf(stderr, "  face %d,%d,%d on %d of %d, dark %d\n", face.r, face.g, face.b, count, all.w * all.h,
                   dark);
    }
    return light && count * 2 > all.w * all.h && dark >= 40;
  }

  void Watch(::Window w) {
    if (damage_.count(w)) return;
    damage_[w] = XDamageCreate(d_, w, XDamageReportNonEmpty);
  }
  void Forget() {
    for (auto& [w, dmg] : damage_) XDamageDestroy(d_, dmg);
    damage_.clear();
    XSync(d_, False);
    while (XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
    }
  }

  // Handles the events that have arrived (waiting up to timeoutMs for the first); returns the
  // windows that were painted on, with the time each notice came in.
  std::vector<std::pair<::Window, double>> Pump(double timeoutMs) {
    std::vector<std::pair<::Window, double>> painted;
    if (!XPending(d_)) {
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::ceil(timeoutMs)));
    }
    while (XPending(d_)) {
      XEvent e;
      XNextEvent(d_, &e);
      const double at = NowMs();
      if (e.type == CreateNotify && e.xcreatewindow.parent == root_) {
        Watch(e.xcreatewindow.window);
        created_.push_back(e.xcreatewindow.window);
      } else if (e.type == damageEvent_ + XDamageNotify) {
        const auto* n = reinterpret_cast<const XDamageNotifyEvent*>(&e);
        XDamageSubtract(d_, n->damage, None, None);
        painted.emplace_back(n->drawable, at);
      } else if (e.type == MotionNotify) {
        ++motions_;
      }
    }
    return painted;
  }

  // Pointer motion reported on a window this connection listens to (the server delivers each
  // motion to every client that listens, so this is what the watched program got too).
  void ListenToMotion(::Window w) {
    XSelectInput(d_, w, PointerMotionMask);
    XSync(d_, False);
  }
  int Motions() const { return motions_; }

  // Windows created since the last call.
  std::vector<::Window> TakeCreated() { return std::exchange(created_, {}); }

  // Waits until a window titled `title` shows its buttons; returns it and the time it was seen.
  std::optional<std::pair<::Window, double>> WaitPainted(const std::string& title, Program& program,
                                                         double timeoutMs) {
    const double deadline = NowMs() + timeoutMs;
    while (NowMs() < deadline) {
      auto painted = Pump(5);
      // A window may have painted before its watch began: look at each new one once.
      for (::Window w : TakeCreated()) {
        XSync(d_, False);
        painted.emplace_back(w, NowMs());
      }
      for (const auto& [w, at] : painted) {
        const bool done = session_.Title(w) == title && Painted(w);
        if (std::getenv("XPROBE_TRACE")) std::fprintf(stderr, "paint %lx at %.2f: %s\n", w, at, done ? "done" : "no");
        if (done) return std::make_pair(w, at);
      }
      if (!program.Running()) return std::nullopt;
    }
    return std::nullopt;
  }

  // Waits until no window has been painted for quietMs; returns the time of the last paint
  // seen (or nullopt if there was none) and the number of paints.
  std::pair<std::optional<double>, int> Settle(double quietMs, double timeoutMs) {
    std::optional<double> last;
    int paints = 0;
    const double deadline = NowMs() + timeoutMs;
    double quietSince = NowMs();
    while (NowMs() < deadline && NowMs() - quietSince < quietMs) {
      for (const auto& [w, at] : Pump(quietMs / 4)) {
        last = at;
        quietSince = at;
        ++paints;
      }
    }
    return {last, paints};
  }

 private:
  static std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) Fail("DISPLAY is not set");
    return name;
  }

  Session session_;
  Display* d_ = nullptr;
  ::Window root_ = 0;
  int damageEvent_ = 0;
  std::map<::Window, Damage> damage_;
  std::vector<::Window> created_;
  int motions_ = 0;
};

// Starts a program on the watcher's display; the time it was started at goes to *startMs.
std::unique_ptr<Program> Start(X& x, const std::string& path, double* startMs = nullptr,
                               const std::vector<std::string>& args = {}) {
  if (startMs) *startMs = NowMs();
  return std::make_unique<Program>(path, x.S().DisplayName(), args);
}

// Waits for the program to end by itself; its exit status (-1 after a signal), or nothing
// after the timeout (the program is then stopped when it goes).
std::optional<int> Reap(Program& program, double timeoutMs) {
  return program.WaitExit(std::chrono::milliseconds(static_cast<long>(timeoutMs)));
}

// The same, reading the program's peak resident size (VmHWM) meanwhile into *peakKiB: the last
// reading is its peak up to its end. (The ru_maxrss a parent is told counts the parent's own
// memory at the moment it started the child, which begins as a copy of it.)
std::optional<int> ReapWithPeak(Program& program, double timeoutMs, long* peakKiB) {
  const double deadline = NowMs() + timeoutMs;
  while (program.Running()) {
    if (NowMs() > deadline) return std::nullopt;
    if (const long now = PeakSoFarKiB(program.Pid())) *peakKiB = now;
    SleepUntilMs(NowMs() + 1);
  }
  return Reap(program, 0);
}

// ---- Start-up and memory ----

struct Subject {
  std::string label, title, path;
};

int StartupMain(int argc, char** argv) {
  if (argc < 5) Fail("usage: xprobe startup RUNS WARMUP LABEL:TITLE:PATH ...");
  const int runs = std::atoi(argv[2]);
  const int warmup = std::atoi(argv[3]);
  std::vector<Subject> subjects;
  for (int i = 4; i < argc; ++i) {
    std::string s = argv[i];
    const auto a = s.find(':'), b = s.find(':', a + 1);
    if (a == std::string::npos || b == std::string::npos) Fail("bad subject " + s);
    subjects.push_back({s.substr(0, a), s.substr(a + 1, b - a - 1), s.substr(b + 1)});
  }
  X x;
  std::map<std::string, std::vector<double>> startMs, rssKiB, shownRssKiB;
  // Runs interleave the subjects, so that a machine slowing down for a while weighs on all.
  for (int run = 0; run < warmup + runs; ++run) {
    for (const Subject& s : subjects) {
      x.Forget();
      double startedMs = 0;
      const auto c = Start(x, s.path, &startedMs);
      const auto shown = x.WaitPainted(s.title, *c, 20000);
      if (!shown) Fail(s.label + ": no painted window titled \"" + s.title + "\"");
      const double ms = shown->second - startedMs;
      const long shownKiB = PeakSoFarKiB(c->Pid());
      x.S().CloseBox(shown->first);
      long peakKiB = shownKiB;
      const auto ended = ReapWithPeak(*c, 10000, &peakKiB);
      if (!ended) Fail(s.label + ": did not end after its window was closed");
      if (*ended != 0) Fail(s.label + ": ended with status " + std::to_string(*ended));
      if (run < warmup) continue;
      startMs[s.label].push_back(ms);
      rssKiB[s.label].push_back(static_cast<double>(peakKiB));
      shownRssKiB[s.label].push_back(static_cast<double>(shownKiB));
    }
  }
  for (const Subject& s : subjects) {
    const auto& v = startMs[s.label];
    Result("startup_ms." + s.label, Median(v));
    Result("startup_ms_min." + s.label, *std::min_element(v.begin(), v.end()));
    Result("startup_ms_max." + s.label, *std::max_element(v.begin(), v.end()));
    Result("rss_kib." + s.label, Median(rssKiB[s.label]));
    // The peak up to the first paint: what closing the window adds shows against the above.
    Result("rss_shown_kib." + s.label, Median(shownRssKiB[s.label]));
  }
  return 0;
}

// ---- Pointer motion over the runaway button ----

// The runaway button's walk as the program takes it: its own rule and generator, from the
// generator's unseeded start.
std::vector<Rect> RunawayWalk(Rect b, int moves, int outerW, int outerH) {
  forms::RandSeed = 0;
  std::vector<Rect> out{b};
  for (int i = 0; i < moves; ++i) out.push_back(b = e2e::RunawayJump(b, outerW, outerH));
  return out;
}

// The button: the ink on the window's face colour, away from the edges the frame may shade.
std::optional<Rect> FindButton(X& x, ::Window w, std::optional<Rect> within = std::nullopt) {
  const auto img = x.Capture(w);
  if (!img) return std::nullopt;
  return img->InkBounds(within.value_or(img->Area()), img->Dominant().first);
}

int MotionMain(int argc, char** argv) {
  if (argc < 5) Fail("usage: xprobe motion PATH MOVES BURSTS [PACE_MS]");
  const std::string path = argv[2];
  const int moves = std::atoi(argv[3]);
  const int bursts = std::max(1, std::atoi(argv[4]));
  const double paceMs = argc > 5 ? std::atof(argv[5]) : 1.0;  // 1 kHz unless told otherwise
  X x;
  const auto c = Start(x, path);
  const auto shown = x.WaitPainted("MainForm", *c, 20000);
  if (!shown) Fail("Lorvane_1: no painted window titled MainForm");
  const ::Window w = shown->first;
  std::optional<e2e::Frame> frame;
  for (int i = 0; i < 500 && !(frame = x.S().FrameExtents(w)); ++i) x.Pump(10);
  if (!frame) Fail("the window manager gave the window no frame extents");
  x.Settle(300, 5000);
  const auto start = FindButton(x, w);
  if (!start) Fail("no button on the window");
  std::printf("button at %s, frame %d,%d,%d,%d\n", Str(*start).c_str(), frame->left, frame->right, frame->top,
              frame->bottom);

  // The walk leaves the window's lower edge within a few hundred moves, where the frame hides
  // the button from the pointer; the user makes the window large enough for the whole walk,
  // the way someone chasing it would, and puts it in the screen's corner.
  int needW = 0, needH = 0;
  for (const Rect& r : RunawayWalk(*start, moves, 1 << 20, 1 << 20)) {
    needW = std::max(needW, r.x + r.w);
    needH = std::max(needH, r.y + r.h);
  }
  const Rect before = x.S().ClientRect(w);
  const int clientW = std::max(before.w, needW + 8), clientH = std::max(before.h, needH + 8);
  XMoveResizeWindow(x.D(), w, 0, 0, static_cast<unsigned>(clientW), static_cast<unsigned>(clientH));
  XSync(x.D(), False);
  for (int i = 0; i < 500; ++i) {
    const Rect r = x.S().ClientRect(w);
    if (r.w == clientW && r.h == clientH) break;
    x.Pump(10);
  }
  x.Settle(300, 5000);
  // The window manager may place the frame in steps: wait until the window stays put.
  Rect client = x.S().ClientRect(w);
  for (int i = 0; i < 50; ++i) {
    x.Settle(100, 1000);
    const Rect again = x.S().ClientRect(w);
    if (again == client) break;
    client = again;
  }
  if (client.w != clientW || client.h != clientH) {
    Fail("the window was not resized to " + std::to_string(clientW) + "x" + std::to_string(clientH));
  }
  frame = x.S().FrameExtents(w);
  if (!frame) Fail("the window lost its frame extents");
  const int outerW = client.w + frame->left + frame->right, outerH = client.h + frame->top + frame->bottom;
  const std::vector<Rect> walk = RunawayWalk(*start, moves, outerW, outerH);
  std::printf("window %s (outer %dx%d)\n", Str(client).c_str(), outerW, outerH);

  // The pointer waits off the window, then goes to the button's middle each millisecond; a
  // pixel to the side on every other move, so that a button held by an edge is still moved onto.
  x.S().MovePointer(client.x + client.w + 20, client.y + client.h + 20);
  x.Settle(100, 2000);
  if (FindButton(x, w) != start) Fail("the button left its place before the pointer came");
  x.ListenToMotion(w);
  std::vector<double> latencies;
  int sent = 0, checked = 0, paints = 0;
  bool allMatched = true;
  for (int burst = 0; burst < bursts; ++burst) {
    const int end = moves * (burst + 1) / bursts;
    double next = NowMs() + paceMs;
    double burstEnd = 0;  // when the burst's last motion left for the server
    for (; sent < end; ++sent) {
      const Rect& b = walk[static_cast<std::size_t>(sent)];
      SleepUntilMs(next);
      next += paceMs;
      burstEnd = NowMs();
      x.S().SendPointer(client.x + b.x + b.w / 2 + (sent % 2), client.y + b.y + b.h / 2);
      for (const auto& p : x.Pump(0)) {
        (void)p;
        ++paints;
      }
      if (std::getenv("XPROBE_TRACE")) {
        x.Settle(30, 1000);
        const auto now = FindButton(x, w);
        const Rect& want = walk[static_cast<std::size_t>(sent + 1)];
        if (!now || !(*now == want)) {
          std::printf("move %d: pointer at %d,%d over %s; button %s, expected %s\n", sent,
                      b.x + b.w / 2 + (sent % 2), b.y + b.h / 2, Str(b).c_str(), now ? Str(*now).c_str() : "-",
                      Str(want).c_str());
          break;
        }
      }
    }
    const auto [last, n] = x.Settle(250, 10000);
    paints += n;
    if (last) latencies.push_back(std::max(0.0, *last - burstEnd));
    const auto at = FindButton(x, w);
    const Rect& want = walk[static_cast<std::size_t>(sent)];
    const bool ok = at && *at == want;
    allMatched = allMatched && ok;
    if (ok) checked = sent;
    std::printf("burst %d: %d moves sent, %d delivered, last paint %.2f ms after the burst, button %s (expected %s)\n", burst + 1,
                sent, x.Motions(), latencies.empty() ? -1.0 : latencies.back(), at ? Str(*at).c_str() : "not found",
                Str(want).c_str());
    if (!ok) break;
  }
  x.S().CloseBox(w);
  const auto ended = Reap(*c, 10000);
  if (!ended || *ended != 0) Fail("Lorvane_1 did not end cleanly after its window was closed");
  Result("motion_moves_sent", sent);
  Result("motion_events_delivered", x.Motions());
  // Moves seen on the screen where the replay puts them (the bursts up to the first that
  // went astray).
  Result("motion_moves_handled", checked);
  Result("motion_paints", paints);
  Result("motion_latency_ms_max", latencies.empty() ? 1e9 : *std::max_element(latencies.begin(), latencies.end()));
  Result("motion_latency_ms_median", Median(latencies));
  return 0;
}

// ---- Timer ticks, and the idle cost ----

// Groups paint notices that belong to one tick (one repaint may arrive as several).
std::vector<double> TickTimes(const std::vector<double>& paints) {
  std::vector<double> ticks;
  for (double t : paints) {
    if (ticks.empty() || t - ticks.back() > 100) ticks.push_back(t);
  }
  return ticks;
}

int TimerMain(int argc, char** argv) {
  if (argc < 6) Fail("usage: xprobe timer PATH FLOOR TICKS IDLE_SECONDS");
  const std::string path = argv[2], floorPath = argv[3];
  const int wantTicks = std::atoi(argv[4]);
  const double idleMs = std::atof(argv[5]) * 1000;
  X x;
  const auto floor = Start(x, floorPath);
  const auto floorShown = x.WaitPainted("Form1", *floor, 20000);
  if (!floorShown) Fail("floor: no painted window");
  x.Forget();
  // A second floor does a tick's work by hand, moving its button every 500 ms, for as long as
  // the button jumps: what the jumping costs at the least.
  const auto floorJumping = Start(x, floorPath, nullptr, {"--jump"});
  const auto floorJumpingShown = x.WaitPainted("Form1", *floorJumping, 20000);
  if (!floorJumpingShown) Fail("floor --jump: no painted window");
  x.Forget();
  const auto c = Start(x, path);
  const auto shown = x.WaitPainted("Form1", *c, 20000);
  if (!shown || shown->first == floorShown->first || shown->first == floorJumpingShown->first) {
    Fail("Tumbrik: no painted window titled Form1");
  }
  const ::Window w = shown->first;
  x.Watch(w);

  // Jumping: every tick moves the button, and each move is a repaint. A tick that draws the
  // same cell again changes nothing on screen; it shows as a gap of two intervals. The first
  // ticks overlap the window manager's last words with the new window and are left out.
  constexpr std::size_t kSettleTicks = 2;
  std::vector<double> paints;
  Sched first, floorFirst;
  int ticks = 0;
  const double deadline = NowMs() + (wantTicks + 10) * 500.0 + 5000;
  while (ticks < wantTicks && NowMs() < deadline) {
    for (const auto& [win, at] : x.Pump(50)) {
      if (win != w) continue;
      const std::size_t before = TickTimes(paints).size();
      paints.push_back(at);
      const auto t = TickTimes(paints);
      if (t.size() == kSettleTicks + 1 && before == kSettleTicks) {
        first = ReadSched(c->Pid());
        floorFirst = ReadSched(floorJumping->Pid());
      }
      if (t.size() > kSettleTicks) ticks = static_cast<int>(std::lround((t.back() - t[kSettleTicks]) / 500.0));
    }
  }
  // The counters are read after the last tick's paint; the wake-up it took is in them.
  const Sched last = ReadSched(c->Pid()), floorLast = ReadSched(floorJumping->Pid());
  x.S().CloseBox(floorJumpingShown->first);
  Reap(*floorJumping, 10000);
  std::vector<double> t = TickTimes(paints);
  if (t.size() < kSettleTicks + 2) Fail("the button did not move");
  t.erase(t.begin(), t.begin() + kSettleTicks);
  const double span = t.back() - t.front();
  const long n = std::lround(span / 500.0);
  // Each tick against its place on the ideal 500 ms schedule from the first.
  double worst = 0;
  for (double at : t) {
    const double err = (at - t.front()) - 500.0 * std::round((at - t.front()) / 500.0);
    worst = std::max(worst, std::fabs(err));
  }
  const double seconds = span / 1000;
  Result("timer_ticks", static_cast<double>(n));
  Result("timer_interval_ms_mean", span / static_cast<double>(n));
  Result("timer_drift_ms", span - 500.0 * static_cast<double>(n));
  Result("timer_jitter_ms_max", worst);
  Result("jumping_wakeups_per_s", static_cast<double>(last.runs - first.runs) / seconds);
  Result("jumping_cpu_percent", (last.cpuMs - first.cpuMs) / span * 100);
  Result("floor_jumping_wakeups_per_s", static_cast<double>(floorLast.runs - floorFirst.runs) / seconds);
  Result("floor_jumping_cpu_percent", (floorLast.cpuMs - floorFirst.cpuMs) / span * 100);
  Result("threads", last.threads);

  // Caught: right after a tick, the button is found on the screen and clicked.
  const Rect client = x.S().ClientRect(w);
  std::optional<Rect> button;
  for (int attempt = 0; attempt < 20 && !button; ++attempt) {
    const auto p = x.Pump(1000);
    if (p.empty()) continue;
    // The exit button sits at the bottom; the jumping one in the rows above it.
    button = FindButton(x, w, Rect{0, 0, client.w, 150});
    if (button) {
      x.S().MovePointer(client.x + button->x + button->w / 2, client.y + button->y + button->h / 2);
      x.S().Click();
    }
  }
  if (!button) Fail("the jumping button was not found");
  // Caught means no tick moves it again: wait out three intervals without a move.
  x.Settle(1500, 10000);
  const auto still = FindButton(x, w, Rect{0, 0, client.w, 150});
  if (!still || still->x != button->x || still->y != button->y) Fail("the button was not caught");
  const Sched caught0 = ReadSched(c->Pid()), floor0 = ReadSched(floor->Pid());
  const double idleStart = NowMs();
  int idlePaints = 0;
  while (NowMs() - idleStart < idleMs) idlePaints += static_cast<int>(x.Pump(200).size());
  const double idleSpan = NowMs() - idleStart;
  const Sched caught1 = ReadSched(c->Pid()), floor1 = ReadSched(floor->Pid());
  Result("caught_wakeups", static_cast<double>(caught1.runs - caught0.runs));
  Result("caught_cpu_percent", (caught1.cpuMs - caught0.cpuMs) / idleSpan * 100);
  Result("caught_paints", idlePaints);
  Result("floor_caught_wakeups", static_cast<double>(floor1.runs - floor0.runs));
  Result("idle_seconds", idleSpan / 1000);

  x.S().CloseBox(w);
  const auto ended = Reap(*c, 10000);
  x.S().CloseBox(floorShown->first);
  Reap(*floor, 10000);
  if (!ended || *ended != 0) Fail("Tumbrik did not end cleanly after its window was closed");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc < 2) Fail("usage: xprobe startup|motion|timer ...");
    const std::string mode = argv[1];
    if (mode == "startup") return StartupMain(argc, argv);
    if (mode == "motion") return MotionMain(argc, argv);
    if (mode == "timer") return TimerMain(argc, argv);
    Fail("unknown mode " + mode);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "xprobe: %s\n", e.what());
    return 2;
  }
}
