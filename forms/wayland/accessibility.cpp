/*
 * Joins the accessibility session to the Wayland loop: its socket is watched there, its further
 * turns are queued there, and the program is described just before the loop sleeps.
 */
#include "accessibility.h"

#include "window.h"

namespace forms::wayland {

// Where the layer has the window; shown once the compositor has configured its toplevel, active
// while the compositor says it is.
a11y::NativeWindow Desktop::Accessibility::WindowOf(const TForm& form) {
  a11y::NativeWindow window;
  const FrameExtents frame = form.Peer() ? form.Peer()->Frame() : FrameExtents{};
  window.client = {static_cast<int>(form.Left() + frame.left), static_cast<int>(form.Top() + frame.top),
                   static_cast<int>(form.ClientWidth()), static_cast<int>(form.ClientHeight())};
  if (const auto* native = dynamic_cast<const Desktop::Window*>(form.Peer())) {
    window.showing = native->Showing();
    window.active = native->Active();
  }
  return window;
}

Desktop::Accessibility::Accessibility(Desktop& desk) : desk_(desk), session_(*this, std::string(), &WindowOf) {
  if (session_.Active()) desk_.BeforeSleep([this] { session_.AboutToSleep(); });
}

Desktop::Accessibility::~Accessibility() { desk_.BeforeSleep(nullptr); }

void Desktop::Accessibility::WatchSocket(int socket, bool write) {
  // The old watch goes first, even when the socket is the same and only the write interest
  // changed.
  if (socket_ >= 0) desk_.Unwatch(socket_);
  socket_ = socket;
  if (socket_ >= 0) desk_.Watch(socket_, [this] { session_.Ready(); }, write);
}

void Desktop::Accessibility::ReadyAgain(bool wanted) {
  // Asking true, false, true queues two calls; the first to run clears the flag, and the second
  // does nothing unless asked again meanwhile.
  const bool queued = *again_;
  *again_ = wanted;
  if (!wanted || queued) return;
  desk_.Soon([this, again = std::weak_ptr<bool>(again_)] {
    const std::shared_ptr<bool> due = again.lock();
    if (!due || !*due) return;
    *due = false;
    // The flag is already cleared, so a request made inside Ready queues a new call.
    session_.Ready();
  });
}

}  // namespace forms::wayland
