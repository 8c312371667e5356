#include "session.h"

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
#include "linux/beside_program.h"
#include "snapshot.h"
#include "tree.h"

namespace forms::a11y {

namespace {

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

}  // namespace

class Link final : public Host {
 public:
  Link(void* module, Loop& loop, const WindowState& windows) : module_(module), loop_(loop), windows_(windows) {}
  ~Link() override {
    if (bridge_ && !lost_) bridge_->Show(Snapshot(windows_));
    Stop();
    delete bridge_;  // announces the windows closed and closes the connection
    dlclose(module_);
  }

  // Starts connecting through the module; false when there is nothing to connect to.
  bool Open(const std::string& address) {
    const auto connect = reinterpret_cast<ConnectFunction>(dlsym(module_, kConnectSymbol));
    if (!connect) return false;
    bridge_ = connect(*this, address.empty() ? nullptr : address.c_str(), Snapshot(windows_));
    if (!bridge_) return false;
    WatchSocket();
    return true;
  }

  // The bus went away (its launcher ended) or never let the program in: the program goes on
  // without it.
  bool Lost() const { return lost_; }

  // --- Host: carried out once the module has handled what arrived, as a key press is once the
  // desktop's events are read (an action run from inside the module's dispatch could end the
  // program under it) ---
  bool Press(NodeId id) override { return Queue(id, false); }
  bool Focus(NodeId id) override { return Queue(id, true); }

  // The module handles what arrived and sends what waits; then the presses it queued run.
  void DispatchBus() {
    const Bridge::Progress progress = bridge_->Dispatch();
    RunPending();
    if (progress == Bridge::Progress::Closed) {
      lost_ = true;
      Stop();
      return;
    }
    WatchSocket();
    // The rest once the desktop's events and the timers have had their turn.
    if (progress == Bridge::Progress::More) loop_.ReadyAgain(true);
  }

  // Before the loop sleeps: what changed is announced.
  void AboutToSleep() {
    bridge_->Show(Snapshot(windows_));
    WatchSocket();
  }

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
    const bool write = socket >= 0 && bridge_->WantsToWrite();
    if (socket == socket_ && write == writing_) return;
    socket_ = socket;
    writing_ = write;
    loop_.WatchSocket(socket_, writing_);
  }

  void Stop() {
    loop_.ReadyAgain(false);
    if (socket_ >= 0) loop_.WatchSocket(-1, false);
    socket_ = -1;
    writing_ = false;
  }

  void* module_;
  Loop& loop_;
  WindowState windows_;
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

Session::Session(Loop& loop, const std::string& address, const WindowState& windows) {
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address.empty() && !(session && *session && LauncherSocketPresent())) return;
  const std::string path = linux_desktop::BesideProgram(FORMS_ATSPI_MODULE);
  // An empty path would open the program itself.
  void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    // Only a screen reader's user misses it, and only they are told.
    const char* why = path.empty() ? "the program's own file cannot be found" : dlerror();
    if (!address.empty()) std::fprintf(stderr, "%s: no accessibility: %s\n", Application->Title().c_str(), why);
    return;
  }
  auto made = std::make_unique<Link>(module, loop, windows);
  if (made->Open(address)) link_ = std::move(made);
}

Session::~Session() = default;

void Session::Ready() {
  if (!link_) return;
  link_->DispatchBus();
  if (link_->Lost()) link_.reset();  // once the module's call that found the connection gone has returned
}

void Session::AboutToSleep() {
  if (link_) link_->AboutToSleep();
}

}  // namespace forms::a11y
