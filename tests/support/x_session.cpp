#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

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

// ---- Session ----

Session::Session(SessionOptions options) {
  // The programs run on this X display even where the tests are run from a Wayland session:
  // inherited by every program started from here.
  setenv("FORMS_BACKEND", "x11", 1);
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
  // between (openbox does); another frames the windows already there before it announces itself
  // (fluxbox does), and a program started in that moment finds no window manager, shows its
  // window as on a bare screen and is framed around it. It is ready once it has announced itself
  // and frames a window mapped for the purpose (mapped again while it does not).
  const ::Window probe = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
  int polls = 0;
  const bool up = WaitUntil(
      [&] {
        const bool framed = FrameExtents(probe).has_value();
        if (framed && WindowManagerAnnounced()) return true;
        if (!framed && polls++ % 25 == 0) {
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

bool Session::WindowManagerAnnounced() {
  const auto check = LongProperty(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return check && check->size() == 1;
}

Rect Session::ScreenRect() {
  XWindowAttributes root{};
  XGetWindowAttributes(display_, DefaultRootWindow(display_), &root);
  return {0, 0, root.width, root.height};
}

Rect Session::WorkArea() {
  const auto v = LongProperty(display_, DefaultRootWindow(display_), "_NET_WORKAREA", XA_CARDINAL);
  if (!v || v->size() < 4) return ScreenRect();
  return {static_cast<int>((*v)[0]), static_cast<int>((*v)[1]), static_cast<int>((*v)[2]), static_cast<int>((*v)[3])};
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
