// The accessibility module: the program's windows and buttons on the AT-SPI bus.
//
// It speaks AT-SPI over D-Bus itself, with sd-bus (libsystemd, on every Debian system), rather
// than through ATK and atk-bridge. Those expect a GLib main loop and GObject classes for every
// kind of node: the program's loop is FLTK's, so a second loop would have to be driven from it,
// and GLib, GObject, ATK and libdbus would be loaded for a tree of a few windows and buttons. Here
// the connection is one socket in FLTK's loop: nothing wakes the program unless a message arrives,
// and what goes over the bus is exactly what this file says.
//
// This file holds the connection and the start-up; objects.cpp answers a reader's requests from
// the last Tree the program showed, and events.cpp tells the readers that listen what changed.
#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "changes.h"
#include "events.h"
#include "objects.h"
#include "tree.h"

namespace forms::a11y {

namespace {

class AtSpi final : public Bridge {
 public:
  AtSpi(Host& host, const Tree& tree) : tree_(tree), objects_{host, tree_, {}} {}
  // The program is ending: its windows are announced closed while it can still say so, and the
  // registry takes the application off the desktop as the connection closes.
  ~AtSpi() override {
    if (session_) sd_bus_close_unref(session_);
    if (bus_) {
      if (embedded_ && sd_bus_is_open(bus_) > 0) Show(Hidden(tree_));
      Drain();
      sd_bus_close_unref(bus_);
    }
  }

  // Starts connecting: to the bus at address, or first to the session bus to ask it for one.
  // Nothing is waited for; false when there is nothing to connect to.
  bool Connect(const char* address) { return address ? Open(address) : AskSessionBus(); }

  int Socket() const override {
    sd_bus* bus = session_ ? session_ : bus_;
    return bus ? sd_bus_get_fd(bus) : -1;
  }
  bool WantsToWrite() const override {
    sd_bus* bus = session_ ? session_ : bus_;
    return bus && (sd_bus_get_events(bus) & POLLOUT);
  }

  Progress Dispatch() override {
    if (session_) {
      if (ProcessSome(session_) == Progress::Closed) failed_ = true;
      if (failed_ || addressHeard_) session_ = sd_bus_close_unref(session_);
      if (failed_) return Progress::Closed;
      if (!bus_) return Progress::Done;
    }
    const Progress p = ProcessSome(bus_);
    return failed_ ? Progress::Closed : p;
  }

  void Show(const Tree& tree) override {
    if (tree == tree_) return;
    const Tree before = std::move(tree_);
    tree_ = tree;
    // Until the registry has put the application on the desktop no reader knows of it.
    if (!embedded_) return;
    for (const Event& e : Changes(before, tree_)) listeners_.Send(bus_, objects_.unique, e);
  }

 private:
  // A reader that floods the program with requests does not keep its loop from the window's own
  // events: this many messages are handled at a wake-up, then the program's events have their
  // turn.
  static constexpr int kMessagesPerWake = 32;
  Progress ProcessSome(sd_bus* bus) {
    for (int n = 0; n < kMessagesPerWake; ++n) {
      const int r = sd_bus_process(bus, nullptr);
      if (r < 0) return Progress::Closed;
      if (r == 0) return sd_bus_is_open(bus) > 0 ? Progress::Done : Progress::Closed;
    }
    return Progress::More;
  }

  // Lets what is still queued for the bus go out as the program ends (the windows announced
  // closed), for a moment at most: a bus that does not read holds no program's end up.
  void Drain() {
    constexpr std::uint64_t kLimitUsec = 200000;
    const std::uint64_t start = Now();
    std::uint64_t now = start;
    while (sd_bus_is_ready(bus_) > 0 && (sd_bus_get_events(bus_) & POLLOUT) && (now = Now()) < start + kLimitUsec) {
      if (sd_bus_wait(bus_, start + kLimitUsec - now) <= 0 || sd_bus_process(bus_, nullptr) < 0) break;
    }
  }
  static std::uint64_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000 + static_cast<std::uint64_t>(t.tv_nsec) / 1000;
  }

  // --- Start-up, one answer at a time: the session bus names the accessibility bus (when the
  // root window did not), the registry lists its readers' listeners, then puts the application
  // on the desktop, and the windows are announced. ---
  bool AskSessionBus() {
    if (sd_bus_open_user(&session_) < 0) return false;
    // Only a running launcher is asked: a message that may not start one.
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(session_, &m, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                           "GetAddress");
    if (r >= 0) r = sd_bus_message_set_auto_start(m, 0);
    if (r >= 0) r = sd_bus_call_async(session_, nullptr, m, OnAddress, this, 0);
    sd_bus_message_unref(m);
    return r >= 0;
  }
  static int OnAddress(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    AtSpi& self = Self(userdata);
    self.addressHeard_ = true;
    const char* address = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "s", &address) < 0 ||
        !address || !*address || !self.Open(address)) {
      self.failed_ = true;
    }
    return 0;
  }

  bool Open(const char* address) {
    if (sd_bus_new(&bus_) < 0) return false;
    if (sd_bus_set_address(bus_, address) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0) {
      bus_ = sd_bus_unref(bus_);
      return false;
    }
    return PublishObjects(bus_, objects_) && listeners_.Follow(bus_, [this] { Embed(); });
  }

  // The registry adds the application to the desktop, and answers with the desktop's own path.
  // An answer has come, so the connection is up and has its name.
  void Embed() {
    const char* unique = nullptr;
    if (sd_bus_is_ready(bus_) <= 0 || sd_bus_get_unique_name(bus_, &unique) < 0 ||
        sd_bus_call_method_async(bus_, nullptr, "org.a11y.atspi.Registry", kRootPath, "org.a11y.atspi.Socket", "Embed",
                                 OnEmbedded,
                                 this, "(so)", unique, kRootPath) < 0) {
      failed_ = true;
      return;
    }
    objects_.unique = unique;
  }
  static int OnEmbedded(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    AtSpi& self = Self(userdata);
    const char* name = nullptr;
    const char* path = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "(so)", &name, &path) < 0) {
      self.failed_ = true;  // the program goes on without a reader
      return 0;
    }
    self.objects_.desktopName = name;
    self.objects_.desktopPath = path;
    self.embedded_ = true;
    // Readers that were listening before the program came hear its windows appear.
    const Tree shown = std::move(self.tree_);
    self.tree_ = Hidden(shown);
    self.Show(shown);
    return 0;
  }
 private:
  static AtSpi& Self(void* userdata) { return *static_cast<AtSpi*>(userdata); }

  sd_bus* session_ = nullptr;  // while asking the session bus for the accessibility bus
  sd_bus* bus_ = nullptr;
  bool addressHeard_ = false;
  bool failed_ = false;    // refused, or the bus could not be reached: the module is dropped
  bool embedded_ = false;  // the application is on the desktop
  Tree tree_;              // the last one shown
  Objects objects_;
  Listeners listeners_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) Bridge* forms_atspi_connect(Host& host, const char* address,
                                                                             const Tree& tree) {
  auto* bridge = new AtSpi(host, tree);
  if (!bridge->Connect(address)) {
    delete bridge;
    return nullptr;
  }
  return bridge;
}

// The entry point's type is the seam's.
static_assert(std::is_same_v<decltype(&forms_atspi_connect), ConnectFunction>);

}  // namespace forms::a11y
