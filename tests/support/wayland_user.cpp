#include "wayland_user.h"

#include <sstream>

namespace e2e {

Rect WaylandWindowUser::Client() {
  if (const auto now = session_.Find(window_.id)) window_ = *now;
  Rect c = window_.content;
  c.y += clientTop_;
  c.h -= clientTop_;
  return c;
}

Picture WaylandWindowUser::LookClosely() {
  const Rect c = Client();
  if (pointerOnWindow_) {
    // Off the window and its frame, where the desktop shows; a window that covers the whole
    // desktop leaves no such place, and the pointer shows in the picture.
    const Rect outer = window_.outer;
    if (!outer.Contains(0, 0)) input_.MovePointer(0, 0);
    pointerOnWindow_ = false;
  }
  return session_.Capture(c).Rebased();
}

Picture WaylandWindowUser::Look() {
  const int s = session_.Options().scale;
  Picture device = LookClosely();
  if (s == 1) return device;
  const Rect d = device.Area();
  const int w = d.w / s, h = d.h / s;
  std::vector<Color> pixels;
  pixels.reserve(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels.push_back(device.At(x * s, y * s));
  }
  return {{0, 0, w, h}, std::move(pixels)};
}

void WaylandWindowUser::PointAt(int x, int y) {
  const Rect c = Client();
  input_.MovePointer(c.x + x, c.y + y);
  pointerOnWindow_ = true;
}

bool WaylandWindowUser::Focus() {
  session_.Message("command", "[con_id=" + std::to_string(window_.id) + "] focus");
  return WaitUntil([&] {
    const auto now = session_.Find(window_.id);
    return now && now->focused;
  });
}

void WaylandWindowUser::Type(const std::string& keys) {
  std::istringstream chords(keys);
  for (std::string chord; chords >> chord;) input_.Type(chord);
}

}  // namespace e2e
