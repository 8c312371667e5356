/*
 * Connects the program to the compositor and runs the loop that feeds it. The constructor binds
 * the announced globals and waits for the outputs and the seat to describe themselves; later
 * arrivals and removals reach the same registry callbacks from inside Turn. Surfaces register a
 * client in surfaces_ and descriptors a handler in watched_: Turn paints the former, sleeps on the
 * latter, then runs what Soon queued. Callbacks may change these tables meanwhile, so Turn works
 * on copies or looks entries up again.
 */
#include "desktop.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/resources.h"
#include "density.h"
#include "linux/fonts.h"
#include "process.h"
#include "accessibility.h"
#include "seat.h"

namespace forms::wayland {

namespace {

// Binds at the lower of the two versions: offered 6 and wanted 4 gives 4, offered 3 gives 3.
// Asking for more than is offered is a protocol error, and taking more than is wanted could bring
// events the listeners have no handler for.
template <class T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, offered < wanted ? offered : wanted));
}

// The compositor may take a program that leaves pings unanswered for hung. The pong is sent while
// dispatching, so a handler that blocks the loop delays it.
const xdg_wm_base_listener kWmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

}  // namespace

void Desktop::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
  auto* self = static_cast<Desktop*>(data);
  const std::string_view is(interface);
  if (is == wl_compositor_interface.name) {
    self->compositor_ = Bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
  } else if (is == wl_subcompositor_interface.name) {
    self->subcompositor_ = Bind<wl_subcompositor>(registry, name, wl_subcompositor_interface, version, 1);
  } else if (is == wl_shm_interface.name) {
    self->shm_ = Bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
  } else if (is == xdg_wm_base_interface.name) {
    self->wmBase_ = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 4);
    xdg_wm_base_add_listener(self->wmBase_, &kWmBaseListener, nullptr);
  } else if (is == zxdg_decoration_manager_v1_interface.name) {
    self->decorations_ =
        Bind<zxdg_decoration_manager_v1>(registry, name, zxdg_decoration_manager_v1_interface, version, 1);
  } else if (is == wp_fractional_scale_manager_v1_interface.name) {
    self->fractional_ =
        Bind<wp_fractional_scale_manager_v1>(registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (is == wp_viewporter_interface.name) {
    self->viewporter_ = Bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
  } else if (is == wl_seat_interface.name && !self->seat_) {
    // The first seat is the user's; version 5 has every event the backend reads.
    self->seat_ = std::make_unique<Seat>(*self, Bind<wl_seat>(registry, name, wl_seat_interface, version, 5));
  } else if (is == wl_output_interface.name) {
    auto output = std::make_unique<Output>();
    output->name = name;
    output->output = Bind<wl_output>(registry, name, wl_output_interface, version, 2);
    static const wl_output_listener listener = {
        .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       const char*, const char*, std::int32_t) {},
        .mode =
            [](void* o, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
              if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
              static_cast<Output*>(o)->width = width;
              static_cast<Output*>(o)->height = height;
            },
        .done = [](void*, wl_output*) {},
        .scale = [](void* o, wl_output*, std::int32_t factor) { static_cast<Output*>(o)->scale = factor; },
        .name = nullptr,
        .description = nullptr,
    };
    // The listener keeps a bare pointer to the Output. It stays good when the unique_ptr moves
    // into outputs_ and when that vector grows, because the object itself does not move.
    wl_output_add_listener(output->output, &listener, output.get());
    self->outputs_.push_back(std::move(output));
  }
}

void Desktop::OnGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* self = static_cast<Desktop*>(data);
  std::erase_if(self->outputs_, [&](const std::unique_ptr<Output>& o) {
    if (o->name != name) return false;
    wl_output_release(o->output);
    return true;
  });
  // Told after the erasing, so that clients no longer find the lost output. This walks the map
  // itself, not a copy as Turn does: a ScaleChanged must not remove its surface.
  for (const auto& [surface, client] : self->surfaces_) client->ScaleChanged();
}

Desktop::Desktop(std::string title, wl_display* display) : title_(std::move(title)), display_(display) {
  static const wl_registry_listener listener = {.global = &OnGlobal, .global_remove = &OnGlobalRemove};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &listener, this);
  // The globals, then what the outputs and the seat say of themselves.
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) ConnectionLost(display_);
  // No window can do without these four; decorations, fractional scales and the viewporter may
  // stay null, which their users have to check.
  if (!compositor_ || !subcompositor_ || !shm_ || !wmBase_) {
    std::fprintf(stderr, "%s: the Wayland compositor offers no %s: the windows cannot be shown\n", title_.c_str(),
                 !compositor_      ? "wl_compositor"
                 : !subcompositor_ ? "wl_subcompositor"
                 : !shm_           ? "wl_shm"
                                   : "xdg_wm_base (xdg-shell)");
    std::exit(1);
  }
  const int signals = CatchTerminationSignals();
  if (signals >= 0) {
    // Signals arrive through a readable descriptor, so this runs as an ordinary handler of the
    // loop, not in a signal's context.
    Watch(signals, [this, signals] {
      if (const int signal = ReadTerminationSignal(signals)) {
        caughtSignal_ = signal;
        EndLoops();
      }
    });
  }
}

Desktop::~Desktop() {
  ReleaseTerminationSignals();
  seat_.reset();
  for (const auto& o : outputs_) wl_output_release(o->output);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (fractional_) wp_fractional_scale_manager_v1_destroy(fractional_);
  if (decorations_) zxdg_decoration_manager_v1_destroy(decorations_);
  xdg_wm_base_destroy(wmBase_);
  wl_shm_destroy(shm_);
  wl_subcompositor_destroy(subcompositor_);
  wl_compositor_destroy(compositor_);
  wl_registry_destroy(registry_);
  // Destroy requests are only queued until a flush sends them. The connection itself is left open
  // here.
  wl_display_flush(display_);
}

Integer Desktop::ScreenPixelsPerInch() const { return 96; }

int Desktop::OutputScale(wl_output* output) const {
  for (const auto& o : outputs_) {
    if (o->output == output) return o->scale;
  }
  return 1;
}

// Empty until the first output has reported a current mode. A 3840 by 2160 mode at scale 2 gives
// 1920 by 1080.
TRect Desktop::OutputArea() const {
  if (outputs_.empty() || outputs_.front()->width <= 0) return {};
  const Output& o = *outputs_.front();
  const int scale = o.scale > 0 ? o.scale : 1;
  return {0, 0, o.width / scale, o.height / scale};
}

void Desktop::RemoveSurface(wl_surface* surface) {
  surfaces_.erase(surface);
  if (seat_) seat_->Forget(surface);
}

SurfaceClient* Desktop::ClientOf(wl_surface* surface) const {
  const auto found = surfaces_.find(surface);
  return found == surfaces_.end() ? nullptr : found->second;
}

void Desktop::Watch(int fd, std::function<void()> ready, bool write) { watched_[fd] = {std::move(ready), write}; }
void Desktop::Unwatch(int fd) { watched_.erase(fd); }

std::optional<std::string_view> Desktop::ResourceData(std::string_view name) const {
  return FindEmbeddedResource(name);
}

void Desktop::ReadFonts() {
  if (fontsRead_) return;
  if (!linux_desktop::FontsInstalled(title_)) std::exit(1);  // the line is written
  fontsRead_ = true;
}

int Desktop::CaughtSignal() const { return caughtSignal_; }

// Ends both loops, since a message box may be running its own inside the program's. Nothing stops
// at once: Run asks only between turns.
void Desktop::EndLoops() {
  if (Application) Application->Terminate();
  endModal_ = true;
}

void Desktop::Turn() {
  // Paint what changed, for surfaces the compositor is ready to show a frame of.
  for (const auto& [surface, client] : std::map<wl_surface*, SurfaceClient*>(surfaces_)) {
    // A copy is walked because painting may add or remove surfaces; one removed by an earlier
    // client is skipped, as its client may be gone.
    if (surfaces_.count(surface)) client->PaintIfDue();
  }
  // Runs before the flush, so that requests it makes go out in this turn and do not wait for the
  // next wake-up.
  if (beforeSleep_) beforeSleep_();
  // libwayland's way of reading in a loop of one's own: events already read go first.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) ConnectionLost(display_);
  }
  while (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      wl_display_cancel_read(display_);
      ConnectionLost(display_);
    }
    // The socket is full: wait until it takes more, or the loop would sleep with requests unsent
    // that the compositor has yet to answer.
    pollfd out{wl_display_get_fd(display_), POLLOUT, 0};
    poll(&out, 1, -1);
  }
  std::vector<pollfd> fds{{wl_display_get_fd(display_), POLLIN, 0}};
  for (const auto& [fd, watched] : watched_) {
    fds.push_back({fd, static_cast<short>(watched.write ? POLLIN | POLLOUT : POLLIN), 0});
  }
  // No timeout: the timers are descriptors too, so an idle program sleeps until something happens.
  if (poll(fds.data(), fds.size(), soon_.empty() ? -1 : 0) < 0) {
    // A prepared read must end in a read or a cancel, on this early return too. What Soon queued
    // stays for the next turn.
    wl_display_cancel_read(display_);
    return;  // a signal not caught here, such as SIGCHLD
  }
  if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
    if (wl_display_read_events(display_) < 0) ConnectionLost(display_);
  } else {
    wl_display_cancel_read(display_);
  }
  if (wl_display_dispatch_pending(display_) < 0) ConnectionLost(display_);
  for (std::size_t i = 1; i < fds.size(); ++i) {
    if (!(fds[i].revents & (POLLIN | POLLOUT | POLLERR | POLLHUP))) continue;
    // A handler may remove others (a tick that stops a timer): each is looked up afresh.
    const auto found = watched_.find(fds[i].fd);
    if (found == watched_.end()) continue;
    // Copied, since a handler that unwatches its own descriptor destroys the stored function while
    // it runs.
    const std::function<void()> ready = found->second.ready;
    ready();
  }
  // The queue is emptied before the calls, so a function that calls Soon again is run on the next
  // turn, not in this pass.
  for (const std::function<void()>& f : std::vector<std::function<void()>>(std::exchange(soon_, {}))) f();
}

void Desktop::Run(TApplication& app) {
  const Accessibility accessibility(*this);  // screen readers, when the desktop runs an accessibility bus
  while (!app.Terminated()) Turn();
}

}  // namespace forms::wayland
