// The accessibility module: the program's windows and buttons on the AT-SPI bus.
//
// It speaks AT-SPI over D-Bus itself, with sd-bus (libsystemd, on every Debian system), rather
// than through ATK and atk-bridge. Those expect a GLib main loop and GObject classes for every
// kind of node: the program's loop is FLTK's, so a second loop would have to be driven from it,
// and GLib, GObject, ATK and libdbus would be loaded for a tree of a few windows and buttons. Here
// the connection is one socket in FLTK's loop: nothing wakes the program unless a message arrives,
// and what goes over the bus is exactly what this file says.
//
// Paths: the application is /org/a11y/atspi/accessible/root, as the protocol fixes; a window or a
// button is that prefix and its NodeId in hexadecimal. Every request is answered from the last
// Tree the program showed.
#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "changes.h"
#include "tree.h"

namespace forms::fltk::a11y {

namespace {

constexpr const char* kPrefix = "/org/a11y/atspi/accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kAction = "org.a11y.atspi.Action";

// The protocol's numbers (AtspiRole, AtspiStateType, AtspiCoordType).
enum : std::uint32_t { kRoleFrame = 23, kRolePushButton = 43, kRoleApplication = 75 };
enum : int {
  kStateActive = 1,
  kStateEnabled = 8,
  kStateFocusable = 11,
  kStateFocused = 12,
  kStateSensitive = 24,
  kStateShowing = 25,
  kStateVisible = 30,
  kStateIsDefault = 39,
};
enum : std::uint32_t { kCoordsScreen = 0, kCoordsWindow = 1, kCoordsParent = 2 };

// A path resolved against the tree.
struct Ref {
  enum class Kind { None, Application, Window, Button } kind = Kind::None;
  const WindowNode* window = nullptr;  // the window, or the button's window
  const ButtonNode* button = nullptr;
  int index = 0;  // among its parent's children
};

std::string PathOf(NodeId id) {
  if (id == 0) return kRootPath;
  char part[32];
  std::snprintf(part, sizeof part, "/%jx", static_cast<std::uintmax_t>(id));
  return std::string(kPrefix) + part;
}

class AtSpi final : public Bridge {
 public:
  AtSpi(Host& host, const Tree& tree) : host_(host), tree_(tree) {}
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
    for (const Event& e : Changes(before, tree_)) Send(e);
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
    const std::pair<const char*, const sd_bus_vtable*> tables[] = {
        {kAccessible, kAccessibleTable},
        {kApplication, kApplicationTable},
        {kComponent, kComponentTable},
        {kAction, kActionTable},
    };
    for (const auto& [interface, table] : tables) {
      if (sd_bus_add_fallback_vtable(bus_, nullptr, kPrefix, interface, table, Find, this) < 0) return false;
    }
    if (sd_bus_add_object_vtable(bus_, nullptr, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache", kCacheTable,
                                 this) < 0) {
      return false;
    }
    return FollowListeners();
  }

  // Follows the registry's listeners; a registry that cannot list them gets every event. The
  // signals are matched before the list is asked for, so that no listener falls between.
  static constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";
  static constexpr const char* kRegistry = "org.a11y.atspi.Registry";
  bool FollowListeners() {
    return sd_bus_match_signal_async(bus_, nullptr, kRegistry, kRegistryPath, kRegistry, "EventListenerRegistered",
                                     OnListenerAdded, OnMatched, this) >= 0 &&
           sd_bus_match_signal_async(bus_, nullptr, kRegistry, kRegistryPath, kRegistry,
                                     "EventListenerDeregistered", OnListenerRemoved, OnMatched, this) >= 0 &&
           sd_bus_call_method_async(bus_, nullptr, kRegistry, kRegistryPath, kRegistry, "GetRegisteredEvents",
                                    OnRegisteredEvents, this, "") >= 0;
  }
  static int OnMatched(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    if (sd_bus_message_is_method_error(reply, nullptr)) Self(userdata).allListen_ = true;
    return 0;
  }
  static int OnRegisteredEvents(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    AtSpi& self = Self(userdata);
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_enter_container(reply, 'a', "(ss)") < 0) {
      self.allListen_ = true;
    } else {
      const char* reader = nullptr;
      const char* event = nullptr;
      while (sd_bus_message_read(reply, "(ss)", &reader, &event) > 0) self.listeners_.emplace_back(reader, event);
    }
    self.Embed();
    return 0;
  }

  // The registry adds the application to the desktop, and answers with the desktop's own path.
  // An answer has come, so the connection is up and has its name.
  void Embed() {
    const char* unique = nullptr;
    if (sd_bus_is_ready(bus_) <= 0 || sd_bus_get_unique_name(bus_, &unique) < 0 ||
        sd_bus_call_method_async(bus_, nullptr, kRegistry, kRootPath, "org.a11y.atspi.Socket", "Embed", OnEmbedded,
                                 this, "(so)", unique, kRootPath) < 0) {
      failed_ = true;
      return;
    }
    unique_ = unique;
  }
  static int OnEmbedded(sd_bus_message* reply, void* userdata, sd_bus_error*) {
    AtSpi& self = Self(userdata);
    const char* name = nullptr;
    const char* path = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read(reply, "(so)", &name, &path) < 0) {
      self.failed_ = true;  // the program goes on without a reader
      return 0;
    }
    self.desktopName_ = name;
    self.desktopPath_ = path;
    self.embedded_ = true;
    // Readers that were listening before the program came hear its windows appear.
    const Tree shown = std::move(self.tree_);
    self.tree_ = Hidden(shown);
    self.Show(shown);
    return 0;
  }

 private:
  // --- The tree ---
  Ref Resolve(const char* path) const {
    Ref ref;
    if (std::strcmp(path, kRootPath) == 0) {
      ref.kind = Ref::Kind::Application;
      return ref;
    }
    const std::size_t n = std::strlen(kPrefix);
    if (std::strncmp(path, kPrefix, n) != 0 || path[n] != '/') return ref;
    char* end = nullptr;
    const NodeId id = std::strtoumax(path + n + 1, &end, 16);
    if (!end || *end || id == 0) return ref;
    for (std::size_t w = 0; w < tree_.windows.size(); ++w) {
      const WindowNode& window = tree_.windows[w];
      if (window.id == id) {
        ref = {Ref::Kind::Window, &window, nullptr, static_cast<int>(w)};
        return ref;
      }
      for (std::size_t b = 0; b < window.buttons.size(); ++b) {
        if (window.buttons[b].id == id) {
          ref = {Ref::Kind::Button, &window, &window.buttons[b], static_cast<int>(b)};
          return ref;
        }
      }
    }
    return ref;
  }

  static AtSpi& Self(void* userdata) { return *static_cast<AtSpi*>(userdata); }
  static Ref Node(sd_bus_message* m, void* userdata) {
    return Self(userdata).Resolve(sd_bus_message_get_path(m));
  }

  // Which interfaces a node has: the application, windows and buttons each their own.
  static bool Has(const Ref& ref, const char* interface) {
    if (ref.kind == Ref::Kind::None) return false;
    if (std::strcmp(interface, kAccessible) == 0) return true;
    if (std::strcmp(interface, kApplication) == 0) return ref.kind == Ref::Kind::Application;
    if (std::strcmp(interface, kComponent) == 0) return ref.kind != Ref::Kind::Application;
    if (std::strcmp(interface, kAction) == 0) return ref.kind == Ref::Kind::Button;
    return false;
  }

  static int Find(sd_bus*, const char* path, const char* interface, void* userdata, void** found,
                  sd_bus_error*) {
    if (!Has(Self(userdata).Resolve(path), interface)) return 0;
    *found = userdata;
    return 1;
  }

  int AppendRef(sd_bus_message* m, NodeId id) const {
    return sd_bus_message_append(m, "(so)", unique_.c_str(), PathOf(id).c_str());
  }
  int AppendParent(sd_bus_message* m, const Ref& ref) const {
    switch (ref.kind) {
      case Ref::Kind::Application:
        return sd_bus_message_append(m, "(so)", desktopName_.c_str(), desktopPath_.c_str());
      case Ref::Kind::Window: return AppendRef(m, 0);
      case Ref::Kind::Button: return AppendRef(m, ref.window->id);
      case Ref::Kind::None: break;
    }
    return sd_bus_message_append(m, "(so)", unique_.c_str(), kNullPath);
  }

  int ChildCount(const Ref& ref) const {
    switch (ref.kind) {
      case Ref::Kind::Application: return static_cast<int>(tree_.windows.size());
      case Ref::Kind::Window: return static_cast<int>(ref.window->buttons.size());
      default: return 0;
    }
  }
  NodeId ChildAt(const Ref& ref, int i) const {
    if (i < 0 || i >= ChildCount(ref)) return 0;
    return ref.kind == Ref::Kind::Application ? tree_.windows[i].id : ref.window->buttons[i].id;
  }

  static std::string NameOf(const Ref& ref, const Tree& tree) {
    switch (ref.kind) {
      case Ref::Kind::Application: return tree.application;
      case Ref::Kind::Window: return ref.window->name;
      case Ref::Kind::Button: return ref.button->name;
      case Ref::Kind::None: break;
    }
    return {};
  }

  static std::uint64_t StatesOf(const Ref& ref) {
    std::uint64_t s = 0;
    auto set = [&s](int bit, bool on) {
      if (on) s |= std::uint64_t{1} << bit;
    };
    if (ref.kind == Ref::Kind::Window) {
      const WindowNode& w = *ref.window;
      set(kStateEnabled, true);
      set(kStateSensitive, true);
      set(kStateVisible, w.showing);
      set(kStateShowing, w.showing);
      set(kStateActive, w.active);
    } else if (ref.kind == Ref::Kind::Button) {
      const ButtonNode& b = *ref.button;
      set(kStateVisible, b.visible);
      set(kStateShowing, b.showing);
      set(kStateEnabled, b.enabled);
      set(kStateSensitive, b.enabled);
      set(kStateFocusable, b.focusable);
      set(kStateFocused, b.focused);
      set(kStateIsDefault, b.isDefault);
    }
    return s;
  }

  // The extents in the coordinates asked for: the screen's, the window's client area's or the
  // parent's.
  static Box ExtentsIn(const Ref& ref, std::uint32_t coords) {
    Box box = ref.kind == Ref::Kind::Button ? ref.button->extents : ref.window->extents;
    if (coords == kCoordsWindow) {
      box.x -= ref.window->client.x;
      box.y -= ref.window->client.y;
    } else if (coords == kCoordsParent && ref.kind == Ref::Kind::Button) {
      box.x -= ref.window->extents.x;
      box.y -= ref.window->extents.y;
    }
    return box;
  }

  // --- org.a11y.atspi.Accessible ---
  static int GetName(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                     sd_bus_error*) {
    return sd_bus_message_append(reply, "s", NameOf(Self(userdata).Resolve(path), Self(userdata).tree_).c_str());
  }
  static int GetEmpty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "");
  }
  static int GetParent(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply, void* userdata,
                       sd_bus_error*) {
    return Self(userdata).AppendParent(reply, Self(userdata).Resolve(path));
  }
  static int GetChildCount(sd_bus*, const char* path, const char*, const char*, sd_bus_message* reply,
                           void* userdata, sd_bus_error*) {
    return sd_bus_message_append(reply, "i", Self(userdata).ChildCount(Self(userdata).Resolve(path)));
  }

  static int GetChildAtIndex(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int i = 0;
    if (const int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
    AtSpi& self = Self(userdata);
    const NodeId child = self.ChildAt(Node(m, userdata), i);
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) {
      r = child ? self.AppendRef(reply, child) : sd_bus_message_append(reply, "(so)", self.unique_.c_str(), kNullPath);
    }
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }

  static int GetChildren(sd_bus_message* m, void* userdata, sd_bus_error*) {
    AtSpi& self = Self(userdata);
    const Ref ref = Node(m, userdata);
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(so)");
    for (int i = 0; r >= 0 && i < self.ChildCount(ref); ++i) r = self.AppendRef(reply, self.ChildAt(ref, i));
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }

  static int GetIndexInParent(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const Ref ref = Node(m, userdata);
    return sd_bus_reply_method_return(m, "i", ref.kind == Ref::Kind::Application ? -1 : ref.index);
  }

  static int GetRelationSet(sd_bus_message* m, void*, sd_bus_error*) {
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(ua(so))");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }

  static std::uint32_t RoleOf(const Ref& ref) {
    switch (ref.kind) {
      case Ref::Kind::Application: return kRoleApplication;
      case Ref::Kind::Window: return kRoleFrame;
      default: return kRolePushButton;
    }
  }
  static const char* RoleNameOf(const Ref& ref) {
    switch (ref.kind) {
      case Ref::Kind::Application: return "application";
      case Ref::Kind::Window: return "frame";
      default: return "push button";
    }
  }
  static int GetRole(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "u", RoleOf(Node(m, userdata)));
  }
  static int GetRoleName(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "s", RoleNameOf(Node(m, userdata)));
  }

  static int GetState(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const std::uint64_t s = StatesOf(Node(m, userdata));
    return sd_bus_reply_method_return(m, "au", 2, static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s >> 32));
  }

  static int GetAttributes(sd_bus_message* m, void*, sd_bus_error*) {
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "{ss}");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }

  static int GetApplication(sd_bus_message* m, void* userdata, sd_bus_error*) {
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = Self(userdata).AppendRef(reply, 0);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }

  static int GetInterfaces(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const Ref ref = Node(m, userdata);
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "s");
    for (const char* interface : {kAccessible, kApplication, kComponent, kAction}) {
      if (r >= 0 && Has(ref, interface)) r = sd_bus_message_append(reply, "s", interface);
    }
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }

  // --- org.a11y.atspi.Application ---
  static int GetToolkitName(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                            sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "FLTK");
  }
  static int GetToolkitVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                               sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "1.3");
  }
  static int GetAtspiVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                             sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "2.1");
  }
  static int GetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                   sd_bus_error*) {
    return sd_bus_message_append(reply, "i", Self(userdata).id_);
  }
  static int SetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void* userdata,
                   sd_bus_error*) {
    return sd_bus_message_read(value, "i", &Self(userdata).id_);
  }
  static int GetLocale(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "s", ""); }

  // --- org.a11y.atspi.Component ---
  static int GetExtents(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "u", &coords); r < 0) return r;
    const Box b = ExtentsIn(Node(m, userdata), coords);
    return sd_bus_reply_method_return(m, "(iiii)", b.x, b.y, b.width, b.height);
  }
  static int GetPosition(sd_bus_message* m, void* userdata, sd_bus_error*) {
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "u", &coords); r < 0) return r;
    const Box b = ExtentsIn(Node(m, userdata), coords);
    return sd_bus_reply_method_return(m, "ii", b.x, b.y);
  }
  static int GetSize(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const Box b = ExtentsIn(Node(m, userdata), kCoordsScreen);
    return sd_bus_reply_method_return(m, "ii", b.width, b.height);
  }
  static bool Inside(const Box& b, int x, int y) {
    return x >= b.x && y >= b.y && x < b.x + b.width && y < b.y + b.height;
  }
  static int Contains(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int x = 0, y = 0;
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0) return r;
    return sd_bus_reply_method_return(m, "b", Inside(ExtentsIn(Node(m, userdata), coords), x, y));
  }
  static int GetAccessibleAtPoint(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int x = 0, y = 0;
    std::uint32_t coords = 0;
    if (const int r = sd_bus_message_read(m, "iiu", &x, &y, &coords); r < 0) return r;
    AtSpi& self = Self(userdata);
    const Ref ref = Node(m, userdata);
    NodeId found = 0;
    if (ref.kind == Ref::Kind::Window) {
      for (std::size_t i = 0; i < ref.window->buttons.size() && !found; ++i) {
        const Ref child{Ref::Kind::Button, ref.window, &ref.window->buttons[i], static_cast<int>(i)};
        if (child.button->showing && Inside(ExtentsIn(child, coords), x, y)) found = child.button->id;
      }
    }
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) {
      r = found ? self.AppendRef(reply, found) : sd_bus_message_append(reply, "(so)", self.unique_.c_str(), kNullPath);
    }
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }
  static int GetLayer(sd_bus_message* m, void* userdata, sd_bus_error*) {
    // The protocol's ATSPI_LAYER_WINDOW for a window, ATSPI_LAYER_WIDGET for what is in one.
    return sd_bus_reply_method_return(m, "u", Node(m, userdata).kind == Ref::Kind::Window ? 7u : 3u);
  }
  static int GetMDIZOrder(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "n", static_cast<std::int16_t>(-1));
  }
  static int GrabFocus(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const Ref ref = Node(m, userdata);
    const bool done = ref.kind == Ref::Kind::Button && Self(userdata).host_.Focus(ref.button->id);
    return sd_bus_reply_method_return(m, "b", done);
  }
  static int GetAlpha(sd_bus_message* m, void*, sd_bus_error*) { return sd_bus_reply_method_return(m, "d", 1.0); }

  // --- org.a11y.atspi.Action: a button's one action, "click" ---
  static int GetNActions(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                         sd_bus_error*) {
    return sd_bus_message_append(reply, "i", 1);
  }
  static int ActionText(sd_bus_message* m, const char* text) {
    int i = 0;
    if (const int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
    return sd_bus_reply_method_return(m, "s", i == 0 ? text : "");
  }
  static int GetActionName(sd_bus_message* m, void*, sd_bus_error*) { return ActionText(m, "click"); }
  static int GetActionDescription(sd_bus_message* m, void*, sd_bus_error*) { return ActionText(m, "Presses the button"); }
  static std::string KeyBinding(const Ref& ref) {
    return ref.button->accessKey.empty() ? std::string() : "<Alt>" + ref.button->accessKey;
  }
  static int GetKeyBinding(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return ActionText(m, KeyBinding(Node(m, userdata)).c_str());
  }
  static int GetActions(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const std::string key = KeyBinding(Node(m, userdata));
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_append(reply, "a(sss)", 1, "click", "Presses the button", key.c_str());
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }
  static int DoAction(sd_bus_message* m, void* userdata, sd_bus_error*) {
    int i = 0;
    if (const int r = sd_bus_message_read(m, "i", &i); r < 0) return r;
    const Ref ref = Node(m, userdata);
    const bool done = i == 0 && ref.kind == Ref::Kind::Button && Self(userdata).host_.Press(ref.button->id);
    return sd_bus_reply_method_return(m, "b", done);
  }

  // --- org.a11y.atspi.Cache: a reader may fill its cache from here at once; it is given nothing,
  // and asks for each node as it needs it (announced changes keep what it keeps up to date). ---
  static int GetItems(sd_bus_message* m, void*, sd_bus_error*) {
    sd_bus_message* reply = nullptr;
    int r = sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "((so)(so)(so)iiassusau)");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
  }

  // --- Who listens: the registry keeps each reader's event listeners and tells of changes. An
  // event no reader asked for is not sent, so a program on a bus with no screen reader sends
  // nothing as it changes. ---
  static int OnListenerAdded(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const char* reader = nullptr;
    const char* event = nullptr;
    if (sd_bus_message_read(m, "ss", &reader, &event) >= 0) Self(userdata).listeners_.emplace_back(reader, event);
    return 0;
  }
  static int OnListenerRemoved(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const char* reader = nullptr;
    const char* event = nullptr;
    if (sd_bus_message_read(m, "ss", &reader, &event) < 0) return 0;
    auto& listeners = Self(userdata).listeners_;
    for (auto it = listeners.begin(); it != listeners.end(); ++it) {
      if (it->first == reader && it->second == event) {
        listeners.erase(it);
        break;
      }
    }
    return 0;
  }
  bool Listening(const std::string& type) const {
    if (allListen_) return true;
    for (const auto& [reader, listened] : listeners_) {
      if (Wanted(listened, type)) return true;
    }
    return false;
  }
  // --- Events ---
  void Send(const Event& e) {
    if (!Listening(EventType(e))) return;
    sd_bus_message* m = nullptr;
    const std::string interface = "org.a11y.atspi.Event." + e.kind;
    int r = sd_bus_message_new_signal(bus_, &m, PathOf(e.source).c_str(), interface.c_str(), e.member.c_str());
    if (r >= 0) r = sd_bus_message_append(m, "sii", e.detail.c_str(), e.detail1, 0);
    if (r >= 0) {
      switch (e.data) {
        case Event::Data::None: r = sd_bus_message_append(m, "v", "i", 0); break;
        case Event::Data::Text: r = sd_bus_message_append(m, "v", "s", e.text.c_str()); break;
        case Event::Data::Box:
          r = sd_bus_message_append(m, "v", "(iiii)", e.box.x, e.box.y, e.box.width, e.box.height);
          break;
        case Event::Data::Child:
          r = sd_bus_message_append(m, "v", "(so)", unique_.c_str(), PathOf(e.child).c_str());
          break;
      }
    }
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) sd_bus_send(bus_, m, nullptr);
    sd_bus_message_unref(m);
  }

  static const sd_bus_vtable kAccessibleTable[];
  static const sd_bus_vtable kApplicationTable[];
  static const sd_bus_vtable kComponentTable[];
  static const sd_bus_vtable kActionTable[];
  static const sd_bus_vtable kCacheTable[];

  Host& host_;
  sd_bus* session_ = nullptr;  // while asking the session bus for the accessibility bus
  sd_bus* bus_ = nullptr;
  bool addressHeard_ = false;
  bool failed_ = false;    // refused, or the bus could not be reached: the module is dropped
  bool embedded_ = false;  // the application is on the desktop
  Tree tree_;
  std::string unique_;  // the connection's name on the bus
  std::string desktopName_ = "org.a11y.atspi.Registry";
  std::string desktopPath_ = kRootPath;
  int id_ = 0;  // the registry's number for the application
  std::vector<std::pair<std::string, std::string>> listeners_;  // (reader's bus name, event type)
  bool allListen_ = false;
};

const sd_bus_vtable AtSpi::kAccessibleTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Name", "s", GetName, 0, 0),
    SD_BUS_PROPERTY("Description", "s", GetEmpty, 0, 0),
    SD_BUS_PROPERTY("Parent", "(so)", GetParent, 0, 0),
    SD_BUS_PROPERTY("ChildCount", "i", GetChildCount, 0, 0),
    SD_BUS_PROPERTY("Locale", "s", GetEmpty, 0, 0),
    SD_BUS_PROPERTY("AccessibleId", "s", GetEmpty, 0, 0),
    SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", GetChildAtIndex, 0),
    SD_BUS_METHOD("GetChildren", "", "a(so)", GetChildren, 0),
    SD_BUS_METHOD("GetIndexInParent", "", "i", GetIndexInParent, 0),
    SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", GetRelationSet, 0),
    SD_BUS_METHOD("GetRole", "", "u", GetRole, 0),
    SD_BUS_METHOD("GetRoleName", "", "s", GetRoleName, 0),
    SD_BUS_METHOD("GetLocalizedRoleName", "", "s", GetRoleName, 0),
    SD_BUS_METHOD("GetState", "", "au", GetState, 0),
    SD_BUS_METHOD("GetAttributes", "", "a{ss}", GetAttributes, 0),
    SD_BUS_METHOD("GetApplication", "", "(so)", GetApplication, 0),
    SD_BUS_METHOD("GetInterfaces", "", "as", GetInterfaces, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable AtSpi::kApplicationTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ToolkitName", "s", GetToolkitName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Version", "s", GetToolkitVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AtspiVersion", "s", GetAtspiVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_WRITABLE_PROPERTY("Id", "i", GetId, SetId, 0, 0),
    SD_BUS_METHOD("GetLocale", "u", "s", GetLocale, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable AtSpi::kComponentTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Contains", "iiu", "b", Contains, 0),
    SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", GetAccessibleAtPoint, 0),
    SD_BUS_METHOD("GetExtents", "u", "(iiii)", GetExtents, 0),
    SD_BUS_METHOD("GetPosition", "u", "ii", GetPosition, 0),
    SD_BUS_METHOD("GetSize", "", "ii", GetSize, 0),
    SD_BUS_METHOD("GetLayer", "", "u", GetLayer, 0),
    SD_BUS_METHOD("GetMDIZOrder", "", "n", GetMDIZOrder, 0),
    SD_BUS_METHOD("GrabFocus", "", "b", GrabFocus, 0),
    SD_BUS_METHOD("GetAlpha", "", "d", GetAlpha, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable AtSpi::kActionTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("NActions", "i", GetNActions, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetDescription", "i", "s", GetActionDescription, 0),
    SD_BUS_METHOD("GetName", "i", "s", GetActionName, 0),
    SD_BUS_METHOD("GetLocalizedName", "i", "s", GetActionName, 0),
    SD_BUS_METHOD("GetKeyBinding", "i", "s", GetKeyBinding, 0),
    SD_BUS_METHOD("GetActions", "", "a(sss)", GetActions, 0),
    SD_BUS_METHOD("DoAction", "i", "b", DoAction, 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable AtSpi::kCacheTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", GetItems, 0),
    SD_BUS_VTABLE_END,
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

}  // namespace forms::fltk::a11y
