/*
 * Runs a headless compositor (sway, weston or KWin) in a temporary runtime folder and gives tests
 * the means to start programs on it, look at its windows and take pictures. The constructor checks
 * the tools and calls Start, which launches the session script and waits for the sockets that
 * Environment then hands to programs. Window queries go through Message and Run to swaymsg, and
 * its JSON answer is parsed here. The options pick the compositor, and with it the way a size or a
 * picture is obtained. TearDown undoes it all, after a failed start too.
 */
#include "wayland_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace e2e {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Walks PATH by its colons, the min turning "not found" into the end of the string. For
// "/usr/bin:/bin" it tries 0 to 8, then 9 to 13, and stops when start reaches 14.
bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (access((dirs.substr(start, end - start) + "/" + tool).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A missing field throws instead of passing for a zero.
Rect RectOf(const json& r) {
  return {r.at("x").get<int>(), r.at("y").get<int>(), r.at("width").get<int>(), r.at("height").get<int>()};
}

// Views are the containers that have a process; scratchpad windows are left out.
void CollectViews(const json& node, bool scratch, std::vector<WaylandWindow>& out) {
  // The flag is handed down the recursion, so a view at any depth below the scratchpad is left
  // out.
  const bool inScratch = scratch || node.value("name", "") == "__i3_scratch";
  if (node.contains("pid") && !inScratch && (node.contains("app_id") || node.contains("shell"))) {
    WaylandWindow w;
    w.id = node.at("id").get<long>();
    w.pid = node.at("pid").get<pid_t>();
    w.title = node.value("name", json()).is_string() ? node.at("name").get<std::string>() : "";
    // app_id is null for an X11 window, and reading null as a string would throw, so it becomes an
    // empty string.
    w.appId = node.value("app_id", json()).is_string() ? node.at("app_id").get<std::string>() : "";
    w.outer = RectOf(node.at("rect"));
    const Rect inner = RectOf(node.at("window_rect"));
    // window_rect is relative to rect: a rect at (100, 50) and an inner offset of (2, 0) put the
    // content at (102, 50). This has to be worked out before the title bar moves w.outer.y.
    w.content = {w.outer.x + inner.x, w.outer.y + inner.y, inner.w, inner.h};
    // The title bar sits above `rect` (sway reports it apart, in deco_rect).
    const Rect deco = RectOf(node.at("deco_rect"));
    // With a title bar 20 high, an outer y of 50 and height of 300 become 30 and 320, so the
    // bottom edge stays in place.
    w.outer.y -= deco.h;
    w.outer.h += deco.h;
    w.focused = node.value("focused", false);
    w.visible = node.value("visible", false);
    out.push_back(w);
  }
  // Sway keeps floating windows in a list apart from the tiled ones, so both are followed.
  for (const char* children : {"nodes", "floating_nodes"}) {
    if (!node.contains(children)) continue;
    for (const json& child : node.at(children)) CollectViews(child, inScratch, out);
  }
}

}  // namespace

fs::path WaylandSessionScript() { return WAYLAND_SESSION_SCRIPT; }

WaylandSession::WaylandSession(WaylandOptions options) : options_(std::move(options)) {
  const std::vector<std::string> tools =
      options_.weston ? std::vector<std::string>{"weston", "weston-screenshooter"}
      : options_.kwin ? std::vector<std::string>{"kwin_wayland"}
                      : std::vector<std::string>{"sway", "swaymsg", "grim"};
  // Checked before anything is created, so a missing tool shows up as WaylandUnavailable and not
  // as a failed start.
  for (const std::string& tool : tools) {
    if (!OnPath(tool)) throw WaylandUnavailable(tool + " is not installed (scripts/packages/wayland-e2e.txt)");
  }
  // Whatever fails on the way leaves nothing behind: no folder, no compositor.
  try {
    Start();
  } catch (...) {
    // A destructor does not run for an object whose constructor throws, so the cleanup is called
    // here.
    TearDown();
    throw;
  }
}

void WaylandSession::Start() {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char dir[] = "/tmp/forms-wayland-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("cannot make a temporary folder");
  dir_ = dir;
  char scratch[] = "/tmp/forms-wayland-tools-XXXXXX";
  if (!mkdtemp(scratch)) throw std::runtime_error("cannot make a temporary folder");
  // Has to be set before the first Run, which puts its output file in this folder.
  scratch_ = scratch;
  // The name later becomes part of setpriv and chown arguments, hence the trimming of the newline
  // below.
  user_ = Run({WaylandSessionScript(), "--user"});
  while (!user_.empty() && user_.back() == '\n') user_.pop_back();
  std::vector<std::string> start{WaylandSessionScript(), "--exec-sway", dir_.string(), std::to_string(options_.width),
                                 std::to_string(options_.height), std::to_string(options_.scale), options_.borders,
                                 options_.bindAltF4 ? "alt-f4-closes" : "alt-f4-to-clients"};
  if (options_.weston) {
    start = {WaylandSessionScript(), "--exec-weston", dir_.string(), std::to_string(options_.width),
             std::to_string(options_.height)};
    // No scale is passed to weston, so the size waited for and the pictures must count one pixel
    // per logical unit.
    options_.scale = 1;
  }
  if (options_.kwin) {
    // Works before the compositor runs, because for KWin OutputRect calculates from the options
    // and asks nobody.
    const Rect logical = OutputRect();
    const std::string scale = std::to_string(options_.kwinScale / 120) + "." +
                              std::to_string(options_.kwinScale % 120 * 1000 / 120);
    start = {WaylandSessionScript(), "--exec-kwin", dir_.string(), std::to_string(logical.w),
             std::to_string(logical.h), scale};
    options_.scale = 1;
  }
  sway_ = Spawn({start, {}, scratch_ / "sway.log", {}});
  // Up once its IPC socket answers and its output has the size asked for.
  const Rect wanted{0, 0, options_.width / options_.scale, options_.height / options_.scale};
  const bool up = WaitUntil(
      [&] {
        // Signal 0 only tests that the process exists. True here ends the wait early; the check
        // after it tells a dead compositor from one that is up.
        if (kill(sway_, 0) != 0) return true;
        std::error_code unreadable;
        for (const auto& entry : fs::directory_iterator(dir_, unreadable)) {
          const std::string name = entry.path().filename();
          if (name.rfind("sway-ipc.", 0) == 0) swaySocket_ = entry.path();
          // The lock file shares the socket's prefix and must not be taken for the display name.
          if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) socket_ = name;
        }
        if (options_.weston || options_.kwin) return !socket_.empty() && fs::exists(dir_ / "wayland-1.lock");
        if (swaySocket_.empty() || socket_.empty()) return false;
        try {
          // Until sway answers, swaymsg fails and OutputRect throws, which counts as not ready
          // yet.
          return OutputRect() == wanted;
        } catch (const std::exception&) {
          return false;
        }
      },
      20s);
  if (!up || kill(sway_, 0) != 0 || socket_.empty()) {
    // The log goes into the message because the constructor's catch deletes the folder that holds
    // it.
    const std::string log = ReadFile(scratch_ / "sway.log");
    const char* name = options_.weston ? "weston" : options_.kwin ? "KWin" : "sway";
    throw std::runtime_error(std::string(name) + " did not start: " + log);
  }
}

WaylandSession::~WaylandSession() { TearDown(); }

// The compositor stops before its folder goes. The error codes keep remove_all from throwing in
// the destructor, and the cleared paths make a second call skip the removal.
void WaylandSession::TearDown() {
  Stop(sway_);
  std::error_code ignored;
  if (!dir_.empty()) fs::remove_all(dir_, ignored);
  if (!scratch_.empty()) fs::remove_all(scratch_, ignored);
  dir_.clear();
  scratch_.clear();
}

// The two bare names mark variables to remove, so that a program cannot reach the desktop the
// tests were started from. libwayland prefers WAYLAND_SOCKET to WAYLAND_DISPLAY.
std::vector<std::string> WaylandSession::Environment() const {
  return {"XDG_RUNTIME_DIR=" + dir_.string(), "WAYLAND_DISPLAY=" + socket_, "SWAYSOCK=" + swaySocket_,
          "HOME=" + dir_.string(), "DISPLAY", "WAYLAND_SOCKET"};
}

Launch WaylandSession::LaunchOf(const std::string& path, const std::vector<std::string>& args,
                                const std::vector<std::string>& env, const fs::path& output) const {
  std::vector<std::string> grant{WaylandSessionScript(), "--grant", path};
  // A program of the build (not of the system) loads its modules from lib/ beside its bin/.
  const fs::path modules = fs::path(path).parent_path().parent_path() / "lib";
  // For /work/build/bin/app the folder granted as well is /work/build/lib, if it exists.
  if (path.rfind("/usr/", 0) != 0 && fs::is_directory(modules)) grant.push_back(modules);
  Run(grant);
  Launch launch;
  // Only root can change user; otherwise the program runs as the caller. The "--" ends setpriv's
  // own options, so what follows is the command.
  if (geteuid() == 0) launch.argv = {"setpriv", "--reuid=" + user_, "--regid=" + user_, "--clear-groups", "--"};
  launch.argv.push_back(path);
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  // `env` overrides the desktop's own ("NAME=value" replaces it, a bare "NAME" removes it).
  const auto key = [](const std::string& e) { return e.substr(0, e.find('=')); };
  for (const std::string& e : Environment()) {
    // Only the part before "=" is compared, so "HOME=/x" and a bare "HOME" both displace the
    // desktop's HOME.
    if (std::none_of(env.begin(), env.end(), [&](const std::string& x) { return key(x) == key(e); }))
      launch.env.push_back(e);
  }
  launch.env.insert(launch.env.end(), env.begin(), env.end());
  launch.output = output;
  return launch;
}

std::string WaylandSession::Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) const {
  static int serial = 0;
  // The counter is shared by the sessions of this process and gives each run a file of its own.
  const fs::path out = scratch_ / ("tool-" + std::to_string(++serial) + ".out");
  Launch launch{argv, Environment(), out, {}};
  Program tool(launch);
  const std::optional<int> status = tool.WaitExit(timeout);
  std::string text = ReadFile(out);
  std::error_code ignored;
  fs::remove(out, ignored);
  // An empty optional also differs from 0, so a timeout lands here too, and the message below
  // tells the two apart.
  if (status != 0) {
    std::string command;
    for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
    throw std::runtime_error(command + (status ? " failed: " : " did not finish: ") + text);
  }
  return text;
}

std::string WaylandSession::Message(const std::string& type, const std::string& payload) const {
  std::vector<std::string> argv{"swaymsg", "-s", swaySocket_, "-r"};
  // "command" is swaymsg's default type and needs no -t; -r asks for raw JSON.
  if (type != "command") argv.insert(argv.end(), {"-t", type});
  if (!payload.empty()) argv.push_back(payload);
  return Run(argv);
}

std::vector<WaylandWindow> WaylandSession::Windows() const {
  std::vector<WaylandWindow> out;
  CollectViews(json::parse(Message("get_tree")), false, out);
  return out;
}

std::optional<WaylandWindow> WaylandSession::WaitForWindow(const std::string& title,
                                                           std::chrono::milliseconds timeout) const {
  std::optional<WaylandWindow> found;
  WaitUntil(
      [&] {
        for (const WaylandWindow& w : Windows()) {
          // A window counts once it is visible and has a width. If several share the title, the
          // last one in the tree is returned.
          if (w.title == title && w.visible && w.content.w > 0) found = w;
        }
        return found.has_value();
      },
      timeout);
  return found;
}

// Reads the tree afresh, so it shows where the window is now; a WaylandWindow obtained earlier
// does not follow changes.
std::optional<WaylandWindow> WaylandSession::Find(long id) const {
  for (const WaylandWindow& w : Windows()) {
    if (w.id == id) return w;
  }
  return std::nullopt;
}

// kwinScale counts in 120ths and the division rounds down: 1280 pixels at 150 give 1280 * 120 /
// 150 = 1024. Sway reports its own logical rectangle.
Rect WaylandSession::OutputRect() const {
  // KWin's output, as it was started: its pixels at its scale, rounded as KWin rounds them.
  if (options_.kwin) return {0, 0, options_.width * 120 / options_.kwinScale, options_.height * 120 / options_.kwinScale};
  for (const json& output : json::parse(Message("get_outputs"))) {
    if (output.value("active", false)) return RectOf(output.at("rect"));
  }
  throw std::runtime_error("sway has no active output");
}

Picture WaylandSession::Capture(const Rect& area) const {
  if (options_.weston) return CaptureWeston(area);
  if (options_.kwin) throw std::logic_error("no pictures of a headless KWin (its screenshots need OpenGL)");
  static int serial = 0;
  const fs::path file = scratch_ / ("capture-" + std::to_string(++serial) + ".png");
  // grim takes logical coordinates as "x,y wxh": an area at (10, 20) of 300 by 200 becomes "10,20
  // 300x200".
  const std::string geometry = std::to_string(area.x) + "," + std::to_string(area.y) + " " + std::to_string(area.w) +
                               "x" + std::to_string(area.h);
  Run({"grim", "-t", "png", "-l", "0", "-g", geometry, file.string()});
  // The picture is in pixels, so its origin is scaled: (10, 20) at scale 2 becomes (20, 40).
  Picture p = Picture::LoadPng(file, {area.x * options_.scale, area.y * options_.scale});
  std::error_code ignored;
  fs::remove(file, ignored);
  return p;
}

// weston-screenshooter writes the whole output into its working folder, named by the time.
Picture WaylandSession::CaptureWeston(const Rect& area) const {
  TempDir shots;
  Launch launch = LaunchOf("/usr/bin/weston-screenshooter", {}, {}, scratch_ / "screenshooter.log");
  launch.workDir = shots.Path();
  // When the tests run as root, the tool runs as user_ and could not write to a folder owned by
  // root, so the owner changes before it starts.
  Run({"chown", user_, shots.Path().string()});
  Program tool(launch);
  if (tool.WaitExit() != 0)
    throw std::runtime_error("weston-screenshooter failed: " + ReadFile(scratch_ / "screenshooter.log"));
  // The file name is not known in advance, so the first file found is taken. The tool's log goes
  // to scratch_ and cannot be mistaken for it.
  for (const auto& shot : fs::directory_iterator(shots.Path())) {
    const Picture whole = Picture::LoadPng(shot.path());
    std::vector<Color> pixels;
    // Pixels are gathered row by row: an area at (10, 20), 3 wide and 2 high, gives (10, 20), (11,
    // 20), (12, 20), then (10, 21) and so on.
    for (int y = area.y; y < area.y + area.h; ++y) {
      for (int x = area.x; x < area.x + area.w; ++x) pixels.push_back(whole.At(x, y));
    }
    return {area, std::move(pixels)};
  }
  throw std::runtime_error("weston-screenshooter wrote no picture");
}

Picture WaylandSession::CaptureContent(const WaylandWindow& w) const {
  return Capture(w.content);
}

void WaylandSession::KillCompositor() {
  // kill with 0 or -1 would signal the test's own process group or every process it may signal.
  if (sway_ <= 0) return;
  kill(sway_, SIGKILL);
  Stop(sway_);
}

}  // namespace e2e
