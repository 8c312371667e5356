#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <tuple>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Starts a process; throws when it cannot be started.
pid_t Spawn(const Launch& launch) {
  const auto named = [](const std::string& entry, const std::string& key) {
    return entry == key || entry.rfind(key + "=", 0) == 0;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    const bool overridden = std::any_of(launch.env.begin(), launch.env.end(),
                                        [&](const std::string& x) { return named(x, key); });
    if (!overridden) env.push_back(entry);
  }
  for (const std::string& e : launch.env) {
    if (e.find('=') != std::string::npos) env.push_back(e);
  }
  std::vector<char*> args, envp;
  for (const std::string& a : launch.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (launch.closedStreams) {
    for (const int fd : {0, 1, 2}) posix_spawn_file_actions_addclose(&actions, fd);
  } else if (!launch.output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, launch.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (!launch.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.workDir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int err =
      posix_spawnp(&pid, launch.argv[0].c_str(), &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) throw std::runtime_error("cannot start " + launch.argv[0] + ": " + std::strerror(err));
  return pid;
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // A process that ignores SIGTERM for two seconds is killed outright.
  const auto deadline = Clock::now() + 2s;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  pid = -1;
}

std::optional<std::vector<unsigned char>> Property(Display* d, ::Window w, Atom property, Atom type,
                                                   int& format, unsigned long& count) {
  Atom actual = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, property, 0, 1 << 16, False, type, &actual, &format, &count, &after, &data) !=
          Success ||
      !data || actual == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  // Xlib hands 32-bit items out as longs.
  const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
  std::vector<unsigned char> bytes(data, data + count * itemSize);
  XFree(data);
  return bytes;
}

std::optional<std::vector<long>> LongProperty(Display* d, ::Window w, const char* name, Atom type) {
  int format = 0;
  unsigned long count = 0;
  const auto bytes = Property(d, w, XInternAtom(d, name, False), type, format, count);
  if (!bytes || format != 32) return std::nullopt;
  std::vector<long> out(count);
  std::memcpy(out.data(), bytes->data(), count * sizeof(long));
  return out;
}

std::string TitleOf(Display* d, ::Window w) {
  int format = 0;
  unsigned long count = 0;
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  if (auto bytes = Property(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, format, count)) {
    return {bytes->begin(), bytes->end()};
  }
  if (auto bytes = Property(d, w, XA_WM_NAME, AnyPropertyType, format, count))
    return {bytes->begin(), bytes->end()};
  return {};
}

void Collect(Display* d, ::Window w, const std::string& title, std::vector<::Window>& out) {
  if (TitleOf(d, w) == title) out.push_back(w);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
  for (unsigned int i = 0; i < n; ++i) Collect(d, children[i], title, out);
  if (children) XFree(children);
}

// X errors from windows that vanish while the tests look at them are expected, not fatal.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    if (condition()) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

std::string ToString(const Rect& r) {
  std::ostringstream s;
  s << r.w << "x" << r.h << " at " << r.x << "," << r.y;
  return s.str();
}

namespace {

// The part of `r` inside `area`.
Rect Clip(Rect r, const Rect& area) {
  const int x1 = std::min(r.x + r.w, area.x + area.w), y1 = std::min(r.y + r.h, area.y + area.h);
  r.x = std::max(r.x, area.x);
  r.y = std::max(r.y, area.y);
  r.w = std::max(x1 - r.x, 0);
  r.h = std::max(y1 - r.y, 0);
  return r;
}

}  // namespace

std::optional<Rect> Picture::InkBounds(const Rect& area, Color background) const {
  const Rect within = Clip(area, area_);
  int x0 = within.x + within.w, y0 = within.y + within.h, x1 = within.x - 1, y1 = within.y - 1;
  for (int y = within.y; y < within.y + within.h; ++y) {
    for (int x = within.x; x < within.x + within.w; ++x) {
      if (At(x, y) == background) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < x0) return std::nullopt;
  return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::pair<Color, int> Picture::Dominant() const {
  std::map<std::tuple<int, int, int>, int> sample;
  const std::size_t step = std::max<std::size_t>(1, pixels_.size() / 4096);
  for (std::size_t i = 0; i < pixels_.size(); i += step) ++sample[{pixels_[i].r, pixels_[i].g, pixels_[i].b}];
  if (sample.empty()) return {Color{}, 0};
  const auto best = std::max_element(sample.begin(), sample.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  const auto [r, g, b] = best->first;
  const Color face{r, g, b};
  return {face, static_cast<int>(std::count(pixels_.begin(), pixels_.end(), face))};
}

int Picture::CountDarkerThan(const Rect& area, int level) const {
  const Rect within = Clip(area, area_);
  int n = 0;
  for (int y = within.y; y < within.y + within.h; ++y) {
    for (int x = within.x; x < within.x + within.w; ++x) {
      const Color c = At(x, y);
      if (c.r < level && c.g < level && c.b < level) ++n;
    }
  }
  return n;
}

namespace {

void PutBigEndian(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  const auto* bytes = reinterpret_cast<const Bytef*>(body.data());
  PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(body.size()))));
}

}  // namespace

void Picture::SavePng(const std::filesystem::path& file) const {
  // Each row starts with filter type 0 (none), then red, green and blue of each pixel.
  std::string raw;
  raw.reserve(static_cast<std::size_t>(area_.h * (1 + 3 * area_.w)));
  for (int y = 0; y < area_.h; ++y) {
    raw += '\0';
    for (int x = 0; x < area_.w; ++x) {
      const Color& c = pixels_[static_cast<std::size_t>(y * area_.w + x)];
      raw += static_cast<char>(c.r);
      raw += static_cast<char>(c.g);
      raw += static_cast<char>(c.b);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  const auto* source = reinterpret_cast<const Bytef*>(raw.data());
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, source, static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("cannot compress " + file.string());
  }
  packed.resize(packedSize);
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(area_.w));
  PutBigEndian(header, static_cast<std::uint32_t>(area_.h));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", "");
  std::ofstream out(file, std::ios::binary);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// ---- Program ----

Program::Program(const std::string& path, const std::string& display, const std::vector<std::string>& args)
    : Program([&] {
        Launch launch{{path}, {"DISPLAY=" + display}, {}, {}};
        launch.argv.insert(launch.argv.end(), args.begin(), args.end());
        return launch;
      }()) {}

Program::Program(const Launch& launch) : pid_(Spawn(launch)) {}

Program::~Program() {
  if (!status_) Stop(pid_);
}

bool Program::Running() {
  if (status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  termSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return false;
}

void Program::Signal(int signal) {
  if (!status_) kill(pid_, signal);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TempDir::TempDir() {
  char dir[] = "/tmp/forms-e2e-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("cannot make a temporary folder");
  path_ = dir;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::optional<int> Program::WaitExit(std::chrono::milliseconds timeout) {
  WaitUntil([&] { return !Running(); }, timeout);
  return status_;
}

// ---- Session ----

Session::Session(SessionOptions options) {
  if (!options.display.empty()) {
    displayName_ = options.display;
    display_ = XOpenDisplay(displayName_.c_str());
    if (!display_) throw std::runtime_error("cannot open display " + displayName_);
    XSetErrorHandler(IgnoreXErrors);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    return;
  }
  char dir[] = "/tmp/forms-e2e-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("cannot make a temporary folder");
  home_ = dir;
  StartServer(options.screenWidth, options.screenHeight);
  XSetErrorHandler(IgnoreXErrors);
  MovePointer(0, 0);  // out of the way of the windows to come
  if (options.dpi > 0) {
    // What xrdb would publish: programs read it when they open the display.
    const std::string resources = "Xft.dpi:\t" + std::to_string(options.dpi) + "\n";
    XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    Sync();
  }
  if (options.windowManager) StartWindowManager(options.windowManagerName);
}

Session::~Session() {
  if (display_) XCloseDisplay(display_);
  Stop(windowManager_);
  Stop(server_);
  if (home_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(home_, ignored);
}

void Session::StartServer(int width, int height) {
  // Xvfb picks a free display itself and writes its number to the pipe.
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // Its complaints about displays already taken go to a log.
  server_ = Spawn(
      {{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
        std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"},
       {},
       home_ / "xvfb.log",
       {}});
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto deadline = Clock::now() + 20s;
  while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) throw std::runtime_error("Xvfb did not start");
  displayName_ = ":" + number.substr(0, number.find('\n'));
  WaitUntil([&] { return (display_ = XOpenDisplay(displayName_.c_str())) != nullptr; }, 20s);
  if (!display_) throw std::runtime_error("cannot open display " + displayName_);
  // Every window created on the screen is reported, with the place it is created at.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
}

void Session::StartWindowManager(const std::string& name) {
  const std::string home = home_.string();
  std::vector<std::string> argv{name};
  if (name == "openbox") argv.push_back("--sm-disable");  // no session manager to talk to
  if (name == "fluxbox") {
    // Its default style sets a wallpaper through a helper that, finding no wallpaper setter,
    // pops up a message window over the screen: the style is told to leave the background alone.
    std::filesystem::create_directories(home_ / ".fluxbox");
    std::ofstream(home_ / ".fluxbox" / "overlay") << "background: none\n";
  }
  windowManager_ = Spawn({argv,
                          {"DISPLAY=" + displayName_, "HOME=" + home, "XDG_CONFIG_HOME=" + home,
                           "XDG_CACHE_HOME=" + home, "XDG_DATA_HOME=" + home},
                          home_ / (name + ".log"),
                          {}});
  // A window manager may announce itself before it handles windows, and drop a window mapped in
  // between (openbox does): it is ready once it frames a window mapped for the purpose (mapped
  // again while it is not).
  const ::Window probe = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
  int polls = 0;
  const bool up = WaitUntil(
      [&] {
        if (FrameExtents(probe)) return true;
        if (polls++ % 25 == 0) {
          XUnmapWindow(display_, probe);
          XMapWindow(display_, probe);
          Sync();
        }
        return false;
      },
      20s);
  XDestroyWindow(display_, probe);
  Sync();
  if (!up) throw std::runtime_error("the window manager did not start");
}

void Session::Sync() { XSync(display_, False); }

Rect Session::ScreenRect() {
  XWindowAttributes root{};
  XGetWindowAttributes(display_, DefaultRootWindow(display_), &root);
  return {0, 0, root.width, root.height};
}

// Xvfb's one output offers only the mode it started with, and the screen cannot shrink below
// the mode the output shows. The xrandr tool cannot help: a mode it creates (--newmode) is gone
// once it disconnects, before another run could add it to the output. So the same requests go
// out here, on the session's own connection: a mode of the new size, added to the output and
// shown, then the screen shrunk to it.
void Session::ShrinkScreen(int width, int height) {
  const ::Window root = DefaultRootWindow(display_);
  XRRScreenResources* resources = XRRGetScreenResources(display_, root);
  if (!resources || resources->noutput < 1 || resources->ncrtc < 1) {
    if (resources) XRRFreeScreenResources(resources);
    throw std::runtime_error("the X server offers no RandR output to resize");
  }
  std::string name = std::to_string(width) + "x" + std::to_string(height) + "-small";
  XRRModeInfo mode{};
  mode.width = static_cast<unsigned>(width);
  mode.height = static_cast<unsigned>(height);
  mode.hTotal = mode.width;
  mode.vTotal = mode.height;
  mode.name = name.data();
  mode.nameLength = static_cast<unsigned>(name.size());
  const RRMode id = XRRCreateMode(display_, root, &mode);
  XRRAddOutputMode(display_, resources->outputs[0], id);
  XGrabServer(display_);
  const Status shown = XRRSetCrtcConfig(display_, resources, resources->crtcs[0], CurrentTime, 0, 0, id, RR_Rotate_0,
                                        resources->outputs, 1);
  // Millimetres at 96 dpi, as Xvfb reports them.
  XRRSetScreenSize(display_, root, width, height, width * 254 / 960, height * 254 / 960);
  XUngrabServer(display_);
  Sync();
  XRRFreeScreenResources(resources);
  if (shown != RRSetConfigSuccess || ScreenRect() != Rect{0, 0, width, height}) {
    throw std::runtime_error("RandR did not shrink the screen to " + std::to_string(width) + "x" +
                             std::to_string(height));
  }
}

std::string Session::Title(::Window w) { return TitleOf(display_, w); }

std::vector<::Window> Session::WindowsTitled(const std::string& title) {
  std::vector<::Window> out;
  Collect(display_, DefaultRootWindow(display_), title, out);
  return out;
}

bool Session::Viewable(::Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
}

std::optional<::Window> Session::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
  std::optional<::Window> found;
  WaitUntil(
      [&] {
        for (::Window w : WindowsTitled(title)) {
          if (Viewable(w)) found = w;
        }
        return found.has_value();
      },
      timeout);
  return found;
}

std::optional<std::pair<int, int>> Session::CreatedAt(::Window w) {
  // The session reads no other events: what is queued besides creations can go.
  while (XPending(display_)) {
    XEvent e;
    XNextEvent(display_, &e);
    if (e.type == CreateNotify) created_[e.xcreatewindow.window] = {e.xcreatewindow.x, e.xcreatewindow.y};
  }
  const auto it = created_.find(w);
  if (it == created_.end()) return std::nullopt;
  return it->second;
}

Rect Session::ClientRect(::Window w) {
  XWindowAttributes a{};
  XGetWindowAttributes(display_, w, &a);
  int x = 0, y = 0;
  ::Window child = 0;
  XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

std::optional<Frame> Session::FrameExtents(::Window w) {
  const auto v = LongProperty(display_, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (!v || v->size() != 4) return std::nullopt;
  return Frame{static_cast<int>((*v)[0]), static_cast<int>((*v)[1]), static_cast<int>((*v)[2]),
               static_cast<int>((*v)[3])};
}

XSizeHints Session::NormalHints(::Window w) {
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display_, w, &hints, &supplied);
  return hints;
}

std::optional<std::vector<long>> Session::MotifHints(::Window w) {
  const Atom motif = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
  int format = 0;
  unsigned long count = 0;
  const auto bytes = Property(display_, w, motif, motif, format, count);
  if (!bytes || format != 32 || count < 3) return std::nullopt;
  std::vector<long> out(3);
  std::memcpy(out.data(), bytes->data(), 3 * sizeof(long));
  return out;
}

std::string Session::WmClass(::Window w) {
  XClassHint hint{};
  if (!XGetClassHint(display_, w, &hint)) return {};
  std::string out = std::string(hint.res_name) + "/" + hint.res_class;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return out;
}

std::vector<std::string> Session::AllowedActions(::Window w) {
  std::vector<std::string> names;
  const auto atoms = LongProperty(display_, w, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM);
  if (!atoms) return names;
  for (long atom : *atoms) {
    char* name = XGetAtomName(display_, static_cast<Atom>(atom));
    if (!name) continue;
    names.emplace_back(name);
    XFree(name);
  }
  return names;
}

std::optional<std::pair<long, long>> Session::IconSize(::Window w) {
  const auto v = LongProperty(display_, w, "_NET_WM_ICON", XA_CARDINAL);
  if (!v || v->size() < 2) return std::nullopt;
  return std::make_pair((*v)[0], (*v)[1]);
}

Picture Session::Capture(const Rect& area) {
  Sync();
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.x, area.y,
                            static_cast<unsigned>(area.w), static_cast<unsigned>(area.h), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("cannot read the screen at " + ToString(area));
  std::vector<Color> pixels;
  pixels.reserve(static_cast<std::size_t>(area.w * area.h));
  // The usual true-colour layout is read directly: a call per pixel would make a watcher slow
  // to notice the next paint.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int y = 0; y < area.h; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(image->data + y * image->bytes_per_line);
    for (int x = 0; x < area.w; ++x) {
      if (direct) {
        const unsigned char* p = row + 4 * x;
        pixels.push_back({p[2], p[1], p[0]});
        continue;
      }
      const unsigned long p = XGetPixel(image, x, y);
      pixels.push_back({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                        static_cast<int>(p & 0xFF)});
    }
  }
  XDestroyImage(image);
  return {area, std::move(pixels)};
}

Picture Session::CaptureClient(::Window w) { return Capture(ClientRect(w)).Rebased(); }

Rect Session::OuterRect(::Window w) {
  const Rect c = ClientRect(w);
  const Frame f = FrameExtents(w).value_or(Frame{});
  return {c.x - f.left, c.y - f.top, c.w + f.left + f.right, c.h + f.top + f.bottom};
}

void Session::MovePointer(int x, int y) {
  SendPointer(x, y);
  Sync();
}

void Session::SendPointer(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XFlush(display_);
}

void Session::Click(int button) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
  Sync();
}

void Session::Press(int button) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
  Sync();
}

void Session::Release(int button) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
  Sync();
}

namespace {

KeyCode KeyCodeOf(Display* display, const std::string& name) {
  const KeySym sym = XStringToKeysym(name.c_str());
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  if (code == 0) throw std::runtime_error("no key for " + name);
  return code;
}

}  // namespace

void Session::Type(const std::string& keys) {
  std::istringstream words(keys);
  std::string chord;
  while (words >> chord) {
    std::vector<KeyCode> codes;
    std::istringstream parts(chord);
    std::string name;
    while (std::getline(parts, name, '+')) codes.push_back(KeyCodeOf(display_, name));
    for (KeyCode c : codes) XTestFakeKeyEvent(display_, c, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
      XTestFakeKeyEvent(display_, *it, False, CurrentTime);
  }
  Sync();
}

void Session::KeyDown(const std::string& key) {
  XTestFakeKeyEvent(display_, KeyCodeOf(display_, key), True, CurrentTime);
  Sync();
}

void Session::KeyUp(const std::string& key) {
  XTestFakeKeyEvent(display_, KeyCodeOf(display_, key), False, CurrentTime);
  Sync();
}

bool Session::Focus(::Window w) {
  return WaitUntil([&] {
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(display_, &focused, &revert);
    if (focused == w) return true;
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
    Sync();
    return false;
  });
}

void Session::CloseBox(::Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display_, "_NET_CLOSE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = 2;  // from a pager or similar tool, acting for the user
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
  Sync();
}

void Session::RequestClientSize(::Window w, int width, int height) {
  XResizeWindow(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
  Sync();
}

void Session::Maximise(::Window w, bool maximised) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = maximised ? 1 : 0;  // add or remove
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  e.xclient.data.l[2] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  e.xclient.data.l[3] = 2;  // from a pager or similar tool, acting for the user
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &e);
  Sync();
}

void Session::KillServer() {
  // This side's connection dies with the server: any Xlib call on it would end the test
  // process, so it is dropped unclosed.
  display_ = nullptr;
  kill(server_, SIGKILL);
  waitpid(server_, nullptr, 0);
  server_ = -1;
  // A killed server leaves its lock file and socket behind.
  const std::string number = displayName_.substr(1);
  std::error_code ignored;
  std::filesystem::remove("/tmp/.X" + number + "-lock", ignored);
  std::filesystem::remove("/tmp/.X11-unix/X" + number, ignored);
}

}  // namespace e2e
