#include "session.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/application.h"
#include "core/form.h"
#include "snapshot.h"
#include "tree.h"

namespace forms::fltk::a11y {

namespace {

// The accessibility bus's address as its launcher published it on the root window; empty when no
// launcher runs on this display.
std::string BusOnRootWindow() {
  // Asked only if it exists, the atom costs no new name on the server.
  const Atom property = XInternAtom(fl_display, "AT_SPI_BUS", True);
  if (property == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string address;
  if (XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), property, 0, 1024, False, XA_STRING, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    if (type == XA_STRING && format == 8) address.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return address;
}

// Whether an accessibility bus's launcher may be running for this user: it keeps the bus's socket
// in the user's runtime folder (GLib's: XDG_RUNTIME_DIR, else the cache folder), in "at-spi". Only
// then is the session bus asked (through the module, which stays loaded once it is): a session
// without a launcher costs a look into one folder.
bool LauncherSocketPresent() {
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    folder = runtime;
  } else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) {
    folder = cache;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.cache";
  } else {
    return false;
  }
  DIR* sockets = opendir((folder + "/at-spi").c_str());
  if (!sockets) return false;
  bool found = false;
  while (const dirent* entry = readdir(sockets)) {
    if (std::strncmp(entry->d_name, "bus", 3) == 0) {
      found = true;
      break;
    }
  }
  closedir(sockets);
  return found;
}

// The module lies where it was installed beside the program (FORMS_ATSPI_MODULE, relative to the
// program's folder), in the build tree as in an installed one.
std::string ModulePath() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, static_cast<std::size_t>(n));
  path.erase(path.rfind('/') + 1);
  return path + FORMS_ATSPI_MODULE;
}

class Link final : public Host {
 public:
  explicit Link(void* module) : module_(module) {}
  ~Link() override {
    if (bridge_ && !lost_) bridge_->Show(Snapshot());
    Stop();
    delete bridge_;  // announces the windows closed and closes the connection
    dlclose(module_);
  }

  // Starts connecting through the module; false when there is nothing to connect to.
  bool Open(const std::string& address) {
    const auto connect = reinterpret_cast<ConnectFunction>(dlsym(module_, kConnectSymbol));
    if (!connect) return false;
    bridge_ = connect(*this, address.empty() ? nullptr : address.c_str(), Snapshot());
    if (!bridge_) return false;
    Fl::add_check(&BeforeLoopSleeps, this);
    WatchSocket();
    return true;
  }

  // --- Host: carried out once the module has handled what arrived, as a key press is once X's
  // events are read (an action run from a timeout would leave the loop asleep after ending the
  // program) ---
  bool Press(NodeId id) override { return Queue(id, false); }
  bool Focus(NodeId id) override { return Queue(id, true); }

 private:
  bool Queue(NodeId id, bool focus) {
    const TButton* button = FindButton(id);
    if (!button || !button->CanFocus()) return false;
    pending_.push_back({id, focus});
    return true;
  }

  void RunPending() {
    const std::vector<Request> requests = std::move(pending_);
    pending_.clear();
    for (const Request& r : requests) {
      TButton* button = FindButton(r.id);  // the one before may have closed its window
      if (!button) continue;
      if (r.focus) {
        button->Parent()->SetActiveControl(button);
      } else {
        button->Click();  // what Space does for the focused button
      }
    }
  }

  // The loop hears of the module's socket, which changes once the session bus has named the
  // accessibility bus, and of its wish to write while messages wait to go out. The socket is
  // remembered: once the connection has closed the module no longer has one to name.
  void WatchSocket() {
    const int socket = bridge_->Socket();
    if (socket != socket_) {
      UnwatchSocket();
      if (socket < 0) return;
      socket_ = socket;
      Fl::add_fd(socket_, FL_READ, &OnSocketReady, this);
    }
    const bool write = socket_ >= 0 && bridge_->WantsToWrite();
    if (write && !writing_) Fl::add_fd(socket_, FL_WRITE, &OnSocketReady, this);
    if (!write && writing_) Fl::remove_fd(socket_, FL_WRITE);
    writing_ = write;
  }
  void UnwatchSocket() {
    if (socket_ >= 0) Fl::remove_fd(socket_);
    socket_ = -1;
    writing_ = false;
  }

  void Stop() {
    Fl::remove_check(&BeforeLoopSleeps, this);
    Fl::remove_timeout(&OnMoreToDispatch, this);
    UnwatchSocket();
  }

  // The socket can be read, or written while messages wait; or a dispatch left more to do.
  static void OnSocketReady(int, void* self) { static_cast<Link*>(self)->DispatchBus(); }
  static void OnMoreToDispatch(void* self) { static_cast<Link*>(self)->DispatchBus(); }
  // The module handles what arrived and sends what waits; then the presses it queued run.
  void DispatchBus() {
    const Bridge::Progress progress = bridge_->Dispatch();
    RunPending();
    if (progress == Bridge::Progress::Closed) {
      ConnectionLost();
      return;
    }
    WatchSocket();
    // The rest once X's events and the timers have had their turn.
    if (progress == Bridge::Progress::More && !Fl::has_timeout(&OnMoreToDispatch, this)) {
      Fl::add_timeout(0.0, &OnMoreToDispatch, this);
    }
  }

  // Before the loop sleeps: what changed is announced.
  static void BeforeLoopSleeps(void* self) {
    auto& link = *static_cast<Link*>(self);
    link.bridge_->Show(Snapshot());
    link.WatchSocket();
  }

  // The bus went away (its launcher ended) or never let the program in: it goes on without it.
  void ConnectionLost();

  void* module_;
  Bridge* bridge_ = nullptr;
  int socket_ = -1;  // the socket the loop watches
  bool writing_ = false;
  struct Request {
    NodeId id;
    bool focus;  // else a press
  };
  std::vector<Request> pending_;
  bool lost_ = false;
};

std::unique_ptr<Link> link;

void Link::ConnectionLost() {
  lost_ = true;
  Stop();
  // Deleted once the callback that found the connection gone has returned.
  Fl::add_timeout(0.0, [](void*) { link.reset(); });
}

void Connect() {
  const std::string address = BusOnRootWindow();
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address.empty() && !(session && *session && LauncherSocketPresent())) return;
  const std::string path = ModulePath();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    // Only a screen reader's user misses it, and only they are told.
    if (!address.empty()) std::fprintf(stderr, "%s: no accessibility: %s\n", Application->Title().c_str(), dlerror());
    return;
  }
  auto made = std::make_unique<Link>(module);
  if (made->Open(address)) link = std::move(made);
}

}  // namespace

Session::Session() { Connect(); }

Session::~Session() { link.reset(); }

}  // namespace forms::fltk::a11y
