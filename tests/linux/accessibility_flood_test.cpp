// A screen reader that floods the accessibility module with requests does not keep the program's
// loop from returning: each dispatch answers at most 32, and says there is more. The module
// (atspi.so, as the program loads it) is connected to a bus of the test's own (dbus-run-session),
// on which the test is the registry, never answering, and the reader. Nothing here is timed: more
// than one share of the requests is on the module's socket before it dispatches, and the answers
// are counted as the module hands the presses to the program.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "linux/a11y/tree.h"

namespace {

using namespace forms::a11y;
using namespace std::chrono_literals;

constexpr NodeId kButton = 2;

// Counts the presses the module asks for.
struct CountingHost final : Host {
  int presses = 0;
  bool Press(NodeId button) override { return button == kButton && ++presses > 0; }
  bool Focus(NodeId) override { return false; }
};

Tree OneButton() {
  ButtonNode button;
  button.id = kButton;
  button.name = "Нажми меня";
  button.visible = button.showing = button.enabled = button.focusable = true;
  WindowNode window;
  window.id = 1;
  window.name = "MainForm";
  window.showing = window.active = true;
  window.buttons.push_back(button);
  return {"Lorvane_1", {window}};
}

struct BusDeleter {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;

// Handles what has arrived, for at most a while; stops early once until() holds.
template <class Until>
bool ProcessUntil(sd_bus* bus, Until until) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!until()) {
    if (std::chrono::steady_clock::now() > end) return false;
    const int r = sd_bus_process(bus, nullptr);
    if (r < 0) return false;
    if (r == 0) sd_bus_wait(bus, 100000);
  }
  return true;
}

TEST(AccessibilityFlood, EachDispatchAnswersABoundedShare) {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_TRUE(address) << "run under dbus-run-session";
  void* module = dlopen(ATSPI_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << dlerror();
  const auto connect = reinterpret_cast<ConnectFunction>(dlsym(module, "forms_atspi_connect"));
  ASSERT_TRUE(connect);

  // The test's side: the registry (which takes the module's calls and never answers) and the
  // reader.
  sd_bus* raw = nullptr;
  ASSERT_GE(sd_bus_open_user(&raw), 0);
  Bus reader(raw);
  ASSERT_GE(sd_bus_request_name(reader.get(), "org.a11y.atspi.Registry", 0), 0);
  std::string moduleName;
  sd_bus_slot* filter = nullptr;
  ASSERT_GE(sd_bus_add_filter(
                reader.get(), &filter,
                [](sd_bus_message* m, void* name, sd_bus_error*) {
                  if (sd_bus_message_is_method_call(m, "org.a11y.atspi.Registry", "GetRegisteredEvents")) {
                    *static_cast<std::string*>(name) = sd_bus_message_get_sender(m);
                  }
                  // Taken, and never answered (sd-bus would answer a call nothing handles).
                  return sd_bus_message_is_method_call(m, nullptr, nullptr) ? 1 : 0;
                },
                &moduleName),
            0);

  CountingHost host;
  const Tree tree = OneButton();
  std::unique_ptr<Bridge> bridge(connect(host, address, tree));
  ASSERT_TRUE(bridge);
  // Up to the registry's question, which tells the module's name on the bus.
  const auto dispatchUntilAsked = [&] {
    pollfd p{bridge->Socket(), static_cast<short>(POLLIN | (bridge->WantsToWrite() ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 0) > 0) {
      EXPECT_NE(bridge->Dispatch(), Bridge::Progress::Closed);
    }
    return !moduleName.empty();
  };
  ASSERT_TRUE(ProcessUntil(reader.get(), dispatchUntilAsked));
  ASSERT_EQ(host.presses, 0);

  // The flood: every request sent before the module looks again.
  constexpr int kRequests = 400;
  int answered = 0;
  for (int n = 0; n < kRequests; ++n) {
    ASSERT_GE(sd_bus_call_method_async(
                  reader.get(), nullptr, moduleName.c_str(), "/org/a11y/atspi/accessible/2", "org.a11y.atspi.Action",
                  "DoAction",
                  [](sd_bus_message* reply, void* count, sd_bus_error*) {
                    int done = 0;
                    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "b", &done) > 0 &&
                        done) {
                      ++*static_cast<int*>(count);
                    }
                    return 0;
                  },
                  &answered, "i", 0),
              0);
  }
  ASSERT_GE(sd_bus_flush(reader.get()), 0);
  // Waits until more than one share has reached the module's socket (a request is under 512 bytes):
  // the daemon passes them on in their order, at its own pace.
  const auto waiting = [&] {
    int bytes = 0;
    return ioctl(bridge->Socket(), FIONREAD, &bytes) == 0 && bytes >= 40 * 512;
  };
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!waiting() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(waiting()) << "the requests did not reach the module";

  // One dispatch handles 32 messages (the requests, and what else came), then the program's events
  // have their turn.
  EXPECT_EQ(bridge->Dispatch(), Bridge::Progress::More);
  EXPECT_GT(host.presses, 0);
  EXPECT_LE(host.presses, 32);

  // The rest, a share at a time, all answered: as the program's loop does it, at once again while
  // there is more (the module may hold requests it has read), else once the socket is readable.
  int dispatches = 1;
  Bridge::Progress progress = Bridge::Progress::More;
  const auto rest = [&] {
    pollfd p{bridge->Socket(), static_cast<short>(POLLIN | (bridge->WantsToWrite() ? POLLOUT : 0)), 0};
    while (progress == Bridge::Progress::More || poll(&p, 1, 0) > 0) {
      const int before = host.presses;
      progress = bridge->Dispatch();
      ++dispatches;
      EXPECT_LE(host.presses - before, 32);
      if (progress == Bridge::Progress::Closed) {
        ADD_FAILURE() << "the module dropped the connection after " << host.presses << " presses";
        return true;
      }
    }
    return answered == kRequests;
  };
  EXPECT_TRUE(ProcessUntil(reader.get(), rest)) << answered << " of " << kRequests << " answered";
  EXPECT_EQ(host.presses, kRequests);
  EXPECT_GE(dispatches, kRequests / 32 + 1);

  sd_bus_slot_unref(filter);
  bridge.reset();
}

}  // namespace
