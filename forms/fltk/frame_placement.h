// Where a form's window stands on X11: the frame the window manager puts around it, taken from
// its estimate before the map and from its word after, and the place the layer's rule
// (core/placement.h) gives the frame on the work area.
//
// The layer positions the frame's top-left corner; FLTK positions the client area, so the window
// can only be put where the layer wants it once the frame is known. The window manager adds its
// frame after the window is mapped; asked beforehand (a probe window, FrameQuery), it usually
// tells. The window is placed with the estimate, and placed again from the same request when the
// final frame differs. A window that fits stays where it was asked to be, whatever the frame.
#pragma once

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <optional>

#include "core/form.h"
#include "window_manager.h"

namespace forms::fltk {

class FramePlacement {
 public:
  // What placing does to the window: move its client area and set its client size, each as the
  // program's own change (FLTK's resize then reports nothing back to the layer).
  class Target {
   public:
    virtual void MoveClient(int x, int y) = 0;
    virtual void SizeClient(Integer width, Integer height) = 0;

   protected:
    ~Target() = default;
  };

  // The window manager is asked for the frame now, while the program goes on starting.
  FramePlacement(TForm& form, Target& target);

  // The frame as far as it is known: none until the window manager tells or estimates it.
  FrameExtents Frame() const { return frame_.value_or(FrameExtents{}); }
  // Mapped, and no frame known yet: where the window stands is not yet the layer's to say.
  bool AwaitingFrame() const { return awaitingFrame_; }

  // The window is about to be mapped: placed with the estimated frame, or none.
  void BeforeMap();
  // The map request for `window` is about to go out: FLTK maps a window where it reckons the
  // window shows (the client area on the screen, with room for a one-pixel border and a
  // 20-pixel title bar), but goes on saying it stands where it was put, so a window placed
  // partly off the screen, or against its edges, would land elsewhere. It is moved back there.
  static void KeepPlaceAfterMap(Fl_Window& window);
  // Mapped as `xid`: when the window manager has set the frame already, placed with it.
  void AfterMap(::Window xid);
  // The window manager set or changed the frame of `xid`. The first real frame puts the window
  // in place, unless the estimate it was placed with proved right; later changes are the window
  // manager's own (maximising, say) and move nothing.
  void FrameChanged(::Window xid);
  // The work area changed: a shown window whose title bar left it is placed again; the others
  // stay where the user left them.
  void WorkAreaChanged();
  // Puts the client area where the frame's corner, at the form's place, leaves it.
  void Place();

 private:
  void FitOnWorkArea(bool frameFinal);
  bool TakeBounds(const TRect& outer, const FrameExtents& f);
  bool Resizable() const { return form_.BorderStyle == bsSizeable; }

  TForm& form_;
  Target& target_;
  std::optional<FrameExtents> frame_;
  bool framed_ = false;  // a window manager frames the window
  bool awaitingFrame_ = false;
  bool estimated_ = false;  // frame_ is the window manager's estimate, not yet its word
  std::optional<FrameQuery> frameQuery_;  // asked when built, answered when first shown
  // The layer's place (frame's corner) and client size when the window was shown, kept until
  // the frame it is placed with is the window manager's own.
  std::optional<TRect> asked_;
};

}  // namespace forms::fltk
