// The seam between the toolkit-free core and a backend (headless, FLTK, Win32, web).
//
// The core keeps every property and decides every rule the programs rely on: what a key does
// (TForm::KeyDown, TForm::KeyUp), when a click counts, that nothing is dispatched once the
// application has terminated. A backend mirrors the properties on native objects ("peers") and
// reports back only what the desktop knows: user input, the frame's size, a window resized by
// the user. A native button never acts on a key itself: the keys go to the window's form.
// Peers are created once a window and all its components are built, and are always destroyed
// before the core objects they mirror.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "types.h"

namespace forms {

class TApplication;
class TButton;
class TForm;

// A native push button inside a window. Receives each property change as it happens; reports
// pointer clicks with TButton::Click, pointer movement with TButton::MouseMove, and focus it took
// itself (a press of the pointer) with TForm::FocusTaken.
class ButtonPeer {
 public:
  virtual ~ButtonPeer() = default;
  virtual void SetBounds(const TRect& bounds) = 0;
  virtual void SetCaption(const std::string& utf8) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetDefault(bool isDefault) = 0;
  // The core moved the keyboard focus onto this button.
  virtual void SetFocus() = 0;
  // Shows the button pushed in (Space holds it down) or let go. The core decides the click.
  virtual void SetPressed(bool pressed) = 0;
};

// A native top-level window. Shapes have no peer: the window draws them (TForm::Shapes) and is
// told to repaint one with InvalidateShape.
class WindowPeer {
 public:
  virtual ~WindowPeer() = default;
  virtual void SetCaption(const std::string& utf8) = 0;
  // Screen position of the frame's top-left corner.
  virtual void SetPosition(Integer left, Integer top) = 0;
  virtual void SetClientSize(Integer width, Integer height) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void InvalidateShape(const TRect& bounds, const std::string& shapeName) = 0;
  // The window's font changed (its height, after ChangeScale): the buttons take it too.
  virtual void FontChanged() {}
  // Frame and caption around the client area, as the desktop reports them (zeros when there
  // is no frame, e.g. no window manager).
  virtual FrameExtents Frame() const = 0;
  virtual std::unique_ptr<ButtonPeer> MakeButton(TButton& button) = 0;
};

// A running interval timer; destroying it stops it.
class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Builds the native window for a fully loaded form (border style, icons, caption, colour,
  // font and client size are already set). Native events are delivered to the form.
  virtual std::unique_ptr<WindowPeer> MakeWindow(TForm& form) = 0;

  // Calls tick every intervalMs milliseconds, from the loop on the main thread, until the
  // returned peer is destroyed (which may happen inside tick itself).
  virtual std::unique_ptr<TimerPeer> StartTimer(Integer intervalMs, std::function<void()> tick) = 0;

  // Dispatches events until app.Terminated() (Terminate calls Quit to end a blocking wait).
  virtual void Run(TApplication& app) = 0;
  virtual void Quit() = 0;

  // Pixels per inch of the screen the windows appear on.
  virtual Integer ScreenPixelsPerInch() const = 0;

  // The contents of a resource compiled into the program (a layout, MAINICON), if present.
  virtual std::optional<std::string_view> ResourceData(std::string_view name) const = 0;

  // Shows a message to the user (the exception handler's report); may return at once.
  virtual void ShowError(const std::string& title, const std::string& message) = 0;

  // Resolves a colour with the desktop's scheme.
  virtual Rgb ResolveColor(TColor color) const { return ColorToRgb(color); }
};

}  // namespace forms
