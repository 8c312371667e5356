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
    if (bridge_ && !lost_) {
      // The program is ending: its windows are announced closed while it can still say so.
      Tree closed = Snapshot();
      for (WindowNode& window : closed.windows) {
        window.showing = window.active = false;
        for (ButtonNode& button : window.buttons) button.showing = button.focused = false;
      }
      bridge_->Show(closed);
    }
    if (bridge_) {
      Fl::remove_check(&Check, this);
      Fl::remove_fd(bridge_->Socket());
      delete bridge_;  // closes the connection: the registry takes the application off the desktop
    }
    dlclose(module_);
  }

  // Connects through the module; false when no bus answers.
  bool Open(const std::string& address) {
    const auto connect = reinterpret_cast<ConnectFunction>(dlsym(module_, kConnectSymbol));
    if (!connect) return false;
    bridge_ = connect(*this, address.empty() ? nullptr : address.c_str(), Snapshot());
    if (!bridge_) return false;
    Fl::add_fd(bridge_->Socket(), FL_READ, &Readable, this);
    Fl::add_check(&Check, this);
    return true;
  }

  // --- Host: carried out once the module has handled what arrived, as a key press is once X's
  // events are read (an action run from a timeout would leave the loop asleep after ending the
  // program) ---
  bool Press(NodeId id) override { return Later(id, false); }
  bool Focus(NodeId id) override { return Later(id, true); }

 private:
  bool Later(NodeId id, bool focus) {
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

  static void Readable(int, void* self) {
    auto& link = *static_cast<Link*>(self);
    const bool open = link.bridge_->Dispatch();
    link.RunPending();
    if (!open) link.Lost();
  }

  // Before the loop sleeps: what changed is announced.
  static void Check(void* self) { static_cast<Link*>(self)->bridge_->Show(Snapshot()); }

  // The bus went away (its launcher ended): the program goes on without it.
  void Lost();

  void* module_;
  Bridge* bridge_ = nullptr;
  struct Request {
    NodeId id;
    bool focus;  // else a press
  };
  std::vector<Request> pending_;
  bool lost_ = false;
};

std::unique_ptr<Link> link;

void Link::Lost() {
  lost_ = true;
  Fl::remove_check(&Check, this);
  Fl::remove_fd(bridge_->Socket());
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
