// The Wayland figures, taken on a private headless sway (the end-to-end tests' own desktop):
//
//   wlprobe startup RUNS WARMUP NAME:PATH...
//     the programs taking turns, each RUNS times after WARMUP: exec to the first frame sway
//     presents on its output with the window's buttons drawn (the frame's presentation time, as
//     sway gives it to a screencopy client); exec to the moment sway maps the window (its first
//     buffer committed); and the peak resident memory once it has settled. Prints RESULT
//     wl_presented_ms.NAME, wl_map_ms.NAME and wl_rss_kib.NAME, the medians.
//   wlprobe map RUNS WARMUP NAME:PATH...
//     the same without taking the output's frames (map and memory only): what the taking costs.
//   wlprobe idle TUMBRIK SECONDS
//     wake-ups of the press-me program (the voluntary context switches of all its threads)
//     while its button jumps, per second, and once caught, in SECONDS; prints RESULT
//     wl_jumping_wakeups_per_s, wl_caught_wakeups.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "output_frames.h"
#include "scenarios.h"  // the press-me window's grid and the button face
#include "wayland_input.h"
#include "wayland_session.h"
#include "wayland_user.h"

namespace {

using namespace e2e;
using Clock = std::chrono::steady_clock;

// sway's IPC socket subscribed to window events: "i3-ipc", the length, the type, the JSON.
class WindowEvents {
 public:
  explicit WindowEvents(const std::string& socketPath) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot reach sway's IPC socket");
    Send(2, R"(["window"])");
    if (!nlohmann::json::parse(Receive().second).value("success", false))
      throw std::runtime_error("sway refused the subscription");
  }
  ~WindowEvents() { close(fd_); }

  // Waits for the window of the process to be mapped; returns when it was seen.
  Clock::time_point WaitForNew(pid_t pid) {
    while (true) {
      const auto [type, body] = Receive();
      const auto event = nlohmann::json::parse(body);
      if (event.value("change", "") == "new" && event.at("container").value("pid", 0) == pid) return Clock::now();
    }
  }

 private:
  void Send(std::uint32_t type, const std::string& body) {
    std::string message = "i3-ipc";
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(body.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += body;
    if (write(fd_, message.data(), message.size()) != static_cast<ssize_t>(message.size()))
      throw std::runtime_error("sway's IPC socket closed");
  }
  void ReadAll(char* to, std::size_t n) {
    while (n > 0) {
      const ssize_t got = read(fd_, to, n);
      if (got <= 0) throw std::runtime_error("sway's IPC socket closed");
      to += got;
      n -= static_cast<std::size_t>(got);
    }
  }
  std::pair<std::uint32_t, std::string> Receive() {
    char header[14];
    ReadAll(header, sizeof header);
    std::uint32_t length = 0, type = 0;
    std::memcpy(&length, header + 6, 4);
    std::memcpy(&type, header + 10, 4);
    std::string body(length, '\0');
    ReadAll(body.data(), length);
    return {type, body};
  }

  int fd_ = -1;
};

long StatusField(pid_t pid, const std::string& task, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + task + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// The times any of the process's threads went to sleep, as xprobe counts them on X: each
// voluntary context switch is a sleep, and so one wake-up. A thread the scheduler took off the
// processor while it ran (a nonvoluntary switch, which other work on the machine causes) did
// not wake up for it.
long Wakeups(pid_t pid) {
  long n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    n += StatusField(pid, "/task/" + task.path().filename().string(), "voluntary_ctxt_switches");
  }
  return n;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Whether a frame's picture of the window's content shows the window with its buttons drawn:
// the face fills most of it (not the desktop behind a window not there yet) and something is
// drawn on the face.
bool ShowsButtons(const Picture& content) {
  return content.Dominant().first == FaceColor() && content.InkBounds(content.Area(), FaceColor()).has_value();
}

Rect Scaled(const Rect& r, int scale) { return {r.x * scale, r.y * scale, r.w * scale, r.h * scale}; }

// The programs taking turns; with `presented`, the output's frames taken from before each exec.
int Startup(int runs, int warmup, const std::vector<std::string>& subjects, bool presented) {
  WaylandSession session;
  std::optional<OutputFrames> frames;
  if (presented) frames.emplace(session);
  std::map<std::string, std::vector<double>> presentedMs, mapMs, rssKib, copied, copyMs;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (int run = 0; run < runs + warmup; ++run) {
    for (const std::string& subject : subjects) {
      const std::string name = subject.substr(0, subject.find(':')), path = subject.substr(subject.find(':') + 1);
      WindowEvents events(session.SwaySocket());
      const Launch launch = session.LaunchOf(path);  // the access check done before the clock starts
      if (frames) frames->Start();  // once what the last program left has been presented
      const auto start = Clock::now();
      Program program(launch);
      const auto mapped = events.WaitForNew(program.Pid());
      // Settled: what it holds once it has shown itself and drawn (peak, so far).
      std::this_thread::sleep_for(300ms);
      const long hwm = StatusField(program.Pid(), "", "VmHWM");
      const std::vector<PresentedFrame> taken = frames ? frames->Stop() : std::vector<PresentedFrame>{};
      std::optional<WaylandWindow> window;
      if (frames || run == 0) {
        for (const WaylandWindow& w : session.Windows()) {
          if (w.pid == program.Pid()) window = w;
        }
      }
      std::optional<Clock::time_point> shown;
      if (frames && window) {
        const Rect content = Scaled(window->content, session.Options().scale);
        for (const PresentedFrame& frame : taken) {
          // (Not a frame of the program before that still showed its window at the same place.)
          if (frame.presented > start && ShowsButtons(frame.Region(content))) {
            shown = frame.presented;
            break;
          }
        }
      } else if (window) {
        // Without the frames, once: the window is there, with its buttons drawn on the face.
        if (ShowsButtons(session.CaptureContent(*window).Rebased())) shown = Clock::now();
      }
      if ((frames || run == 0) && !shown) {
        std::cerr << name << ": " << (window ? "no frame presented with the window's buttons drawn" : "no window")
                  << "\n";
        return 1;
      }
      program.Signal(SIGTERM);
      program.WaitExit();
      if (run < warmup) continue;
      mapMs[name].push_back(ms(mapped - start));
      rssKib[name].push_back(static_cast<double>(hwm));
      if (frames) {
        presentedMs[name].push_back(ms(*shown - start));
        copied[name].push_back(static_cast<double>(taken.size()));
        for (const PresentedFrame& frame : taken) copyMs[name].push_back(ms(frame.received - frame.presented));
      }
    }
  }
  for (const auto& [name, v] : mapMs) {
    if (frames) {
      std::cout << "RESULT wl_presented_ms." << name << " " << Median(presentedMs[name]) << "\n";
      // What the taking costs sway (the copy after each frame that changed), and what the map
      // figure leaves out.
      std::cout << name << ": " << Median(copied[name]) << " frames copied in a run, each received "
                << Median(copyMs[name]) << " ms after its presentation; the frame presented "
                << Median(presentedMs[name]) - Median(v) << " ms after the map (medians)\n";
    }
    std::cout << "RESULT wl_map_ms." << name << " " << Median(v) << "\n";
    std::cout << "RESULT wl_rss_kib." << name << " " << Median(rssKib[name]) << "\n";
  }
  return 0;
}

int Idle(const std::string& tumbrik, int seconds) {
  WaylandSession session;
  Program program(session.LaunchOf(tumbrik));
  const auto window = session.WaitForWindow("Form1");
  if (!window) {
    std::cerr << "no window titled Form1\n";
    return 1;
  }
  WaylandInput input(session);
  WaylandWindowUser user(session, input, *window);
  // Jumping: the pointer off the window, nobody looking.
  std::this_thread::sleep_for(1s);
  long before = Wakeups(program.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double jumping = static_cast<double>(Wakeups(program.Pid()) - before) / seconds;
  // Caught: clicked where it is seen until it stays put over three ticks (the timer stopped).
  bool caught = false;
  for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
    std::optional<Rect> at;
    WaitUntil([&] { return (at = user.Look().InkBounds(kTumbrikGrid, FaceColor())).has_value(); }, 5s);
    if (!at) break;
    user.PointAt(at->x + at->w / 2, at->y + at->h / 2);
    user.Click();
    const std::optional<Rect> clicked = user.Look().InkBounds(kTumbrikGrid, FaceColor());
    caught = clicked && !WaitUntil([&] { return user.Look().InkBounds(kTumbrikGrid, FaceColor()) != clicked; }, 1600ms);
  }
  if (!caught) {
    std::cerr << "the jumping button never took a click\n";
    return 1;
  }
  std::this_thread::sleep_for(1s);
  before = Wakeups(program.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long caughtWakeups = Wakeups(program.Pid()) - before;
  std::cout << "RESULT wl_jumping_wakeups_per_s " << jumping << "\n";
  std::cout << "RESULT wl_caught_wakeups " << caughtWakeups << "\n";
  program.Signal(SIGTERM);
  program.WaitExit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 4 && (args[0] == "startup" || args[0] == "map")) {
      return Startup(std::stoi(args[1]), std::stoi(args[2]), {args.begin() + 3, args.end()}, args[0] == "startup");
    }
    if (args.size() == 3 && args[0] == "idle") return Idle(args[1], std::stoi(args[2]));
  } catch (const WaylandUnavailable& e) {
    std::cerr << "wlprobe: " << e.what() << "\n";
    return 3;
  } catch (const std::exception& e) {
    std::cerr << "wlprobe: " << e.what() << "\n";
    return 1;
  }
  std::cerr << "usage: wlprobe startup|map RUNS WARMUP NAME:PATH... | wlprobe idle TUMBRIK SECONDS\n";
  return 2;
}
