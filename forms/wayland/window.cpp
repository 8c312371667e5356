// A form's toplevel: made, shown, sized by the compositor and the placement rule, and configured.
#include <algorithm>

#include "core/placement.h"
#include "window.h"

namespace forms::wayland {

Desktop::Window::Window(Desktop& desk, TForm& form)
    : desk_(desk),
      form_(form),
      buffers_(desk.Shm()),
      width_(static_cast<int>(form.ClientWidth())),
      height_(static_cast<int>(form.ClientHeight())),
      kept_{width_, height_} {
  bar_.style = form.BorderStyle;
  bar_.icons = form.BorderIcons;
  surface_ = wl_compositor_create_surface(desk_.Compositor());
  static const wl_surface_listener listener = {
      .enter = [](void* w, wl_surface*, wl_output* o) { static_cast<Window*>(w)->OutputEntered(o, true); },
      .leave = [](void* w, wl_surface*, wl_output* o) { static_cast<Window*>(w)->OutputEntered(o, false); },
  };
  wl_surface_add_listener(surface_, &listener, this);
  if (desk_.FractionalScales() && desk_.Viewporter()) {
    viewport_ = wp_viewporter_get_viewport(desk_.Viewporter(), surface_);
    fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(desk_.FractionalScales(), surface_);
    static const wp_fractional_scale_v1_listener scaleListener = {
        .preferred_scale =
            [](void* w, wp_fractional_scale_v1*, std::uint32_t scale) {
              static_cast<Window*>(w)->preferredScale_ = static_cast<int>(scale);
              static_cast<Window*>(w)->ScaleChanged();
            },
    };
    wp_fractional_scale_v1_add_listener(fractional_, &scaleListener, this);
  }
  desk_.AddSurface(surface_, this);
}

Desktop::Window::~Window() {
  Unmap();
  desk_.RemoveSurface(surface_);
  if (frameCallback_) wl_callback_destroy(frameCallback_);
  if (fractional_) wp_fractional_scale_v1_destroy(fractional_);
  if (viewport_) wp_viewport_destroy(viewport_);
  wl_surface_destroy(surface_);
}

void Desktop::Window::SetVisible(bool v) {
  if (!v) {
    Unmap();
    return;
  }
  if (toplevel_) return;
  FitOnOutput();
  xdgSurface_ = xdg_wm_base_get_xdg_surface(desk_.WmBase(), surface_);
  static const xdg_surface_listener surfaceListener = {
      .configure = [](void* w, xdg_surface*, std::uint32_t serial) { static_cast<Window*>(w)->Configured(serial); },
  };
  xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);
  toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
  static const xdg_toplevel_listener toplevelListener = {
      .configure =
          [](void* w, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
            auto* self = static_cast<Window*>(w);
            self->pending_ = {width, height, false, false};
            for (auto* s = static_cast<const std::uint32_t*>(states->data);
                 reinterpret_cast<const char*>(s) < static_cast<const char*>(states->data) + states->size; ++s) {
              if (*s == XDG_TOPLEVEL_STATE_MAXIMIZED || *s == XDG_TOPLEVEL_STATE_FULLSCREEN) {
                self->pending_.maximised = true;
              }
              if (*s == XDG_TOPLEVEL_STATE_ACTIVATED) self->pending_.active = true;
            }
          },
      .close = [](void* w, xdg_toplevel*) { static_cast<Window*>(w)->form_.CloseRequested(); },
      // Version 4: the largest size the window may take on its output, the compositor's
      // frame left out.
      .configure_bounds =
          [](void* w, xdg_toplevel*, std::int32_t width, std::int32_t height) {
            static_cast<Window*>(w)->bounds_ = {width, height};
          },
      .wm_capabilities = nullptr,  // version 5, not bound
  };
  xdg_toplevel_add_listener(toplevel_, &toplevelListener, this);
  // The application's name, as its desktop entry's StartupWMClass: the desktop shows its icon.
  xdg_toplevel_set_app_id(toplevel_, Application->Title().c_str());
  xdg_toplevel_set_title(toplevel_, form_.Caption().c_str());
  ApplySizeRange();
  // The compositor's title bar where it offers one; else, or where it answers that the client
  // decorates itself, the backend's own (title_bar.h).
  drawsFrame_ = !desk_.Decorations();
  if (desk_.Decorations()) {
    decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(desk_.Decorations(), toplevel_);
    static const zxdg_toplevel_decoration_v1_listener decorationListener = {
        .configure =
            [](void* w, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
              auto* self = static_cast<Window*>(w);
              const bool own = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
              if (own == self->drawsFrame_) return;
              self->drawsFrame_ = own;
              self->ApplySizeRange();
              self->Invalidate();
            },
    };
    zxdg_toplevel_decoration_v1_add_listener(decoration_, &decorationListener, this);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  // The first commit has no buffer: the compositor answers with the window's first size.
  wl_surface_commit(surface_);
  wl_display_flush(desk_.Display());  // the compositor works on the window meanwhile
  configured_ = false;
  dirty_ = true;
  desk_.ReadFonts();
}

void Desktop::Window::ScaleChanged() {
  int largest = 0;
  for (wl_output* o : outputs_) largest = std::max(largest, desk_.OutputScale(o));
  const int scale = SurfaceScale(viewport_ ? preferredScale_ : 0, largest);
  if (scale == scale_) return;
  scale_ = scale;
  Invalidate();
}

void Desktop::Window::ApplySizeRange() {
  if (!toplevel_) return;
  if (Resizable()) {
    xdg_toplevel_set_min_size(toplevel_, 1, 1);
    xdg_toplevel_set_max_size(toplevel_, 0, 0);
  } else {
    const FrameExtents f = Frame();
    const int w = kept_.width + static_cast<int>(f.left + f.right), h = kept_.height + static_cast<int>(f.top + f.bottom);
    xdg_toplevel_set_min_size(toplevel_, w, h);
    xdg_toplevel_set_max_size(toplevel_, w, h);
  }
}

void Desktop::Window::FitOnOutput() {
  const TRect area = desk_.OutputArea();
  if (area.Width <= 0 || !Resizable()) return;
  const TRect fitted = PlaceOnWorkArea({area.Left, area.Top, width_, height_}, true, {}, area);
  TakeSize({static_cast<int>(fitted.Width), static_cast<int>(fitted.Height)});
}

void Desktop::Window::TakeSize(Size size) {
  if (size.width <= 0 || size.height <= 0 || size == Size{width_, height_}) return;
  width_ = size.width;
  height_ = size.height;
  form_.NativeResized(width_, height_);
  Invalidate();
}

void Desktop::Window::Configured(std::uint32_t serial) {
  xdg_surface_ack_configure(xdgSurface_, serial);
  ackedUncommitted_ = true;
  // Only the backend's own title bar shows whether the window is active or maximised.
  if (drawsFrame_ && (pending_.active != active_ || pending_.maximised != maximised_)) Invalidate();
  active_ = pending_.active;
  maximised_ = pending_.maximised;
  // The compositor sizes the window geometry: with the backend's frame, the frame is in it.
  if (drawsFrame_ && pending_.width > 0 && pending_.height > 0) {
    const FrameExtents f = Frame();
    pending_.width -= static_cast<int>(f.left + f.right);
    pending_.height -= static_cast<int>(f.top + f.bottom);
  }
  if (!configured_ && Resizable()) {
    // Before the first frame, where the frame is known: the placement rule sizes the window to
    // the room the compositor gives it, its bounds where it tells them (the room its own frame
    // leaves), else the output (taken before the window was shown, knowing nothing of the
    // frame). Either is for the window geometry: the backend's own frame, where it draws one,
    // is in it, and the client area has what it leaves.
    const TRect room = bounds_.width > 0 && bounds_.height > 0 ? TRect{0, 0, bounds_.width, bounds_.height}
                                                                : desk_.OutputArea();
    const FrameExtents f = Frame();
    const TRect outer{room.Left, room.Top, width_ + f.left + f.right, height_ + f.top + f.bottom};
    if (room.Width > 0 && room.Height > 0) {
      const TRect fitted = PlaceOnWorkArea(outer, true, f, room);
      TakeSize({static_cast<int>(fitted.Width - f.left - f.right), static_cast<int>(fitted.Height - f.top - f.bottom)});
    }
  }
  if (Resizable()) {
    TakeSize({pending_.width, pending_.height});
  } else if (pending_.maximised && pending_.width > 0 && pending_.height > 0) {
    TakeSize({pending_.width, pending_.height});
  } else {
    TakeSize(kept_);  // restored: the layout's size again
  }
  // A configure that changes nothing drawn (sway sends one more once the window is mapped)
  // paints nothing, and is only committed (PaintIfDue): a second buffer would be made for it
  // while the compositor holds the first.
  if (!configured_) Invalidate();
  configured_ = true;
}

void Desktop::Window::OutputEntered(wl_output* output, bool entered) {
  entered ? void(outputs_.insert(output)) : void(outputs_.erase(output));
  ScaleChanged();
}

void Desktop::Window::Unmap() {
  if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
  if (toplevel_) xdg_toplevel_destroy(toplevel_);
  if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
  if (toplevel_) {
    wl_surface_attach(surface_, nullptr, 0, 0);
    wl_surface_commit(surface_);
  }
  decoration_ = nullptr;
  toplevel_ = nullptr;
  xdgSurface_ = nullptr;
  configured_ = false;
  held_ = nullptr;
  pointer_.Left();
}

std::unique_ptr<WindowPeer> Desktop::MakeWindow(TForm& form) { return std::make_unique<Window>(*this, form); }

}  // namespace forms::wayland
