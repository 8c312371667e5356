#include "desktop.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdlib>

#include "a11y/session.h"
#include "colours.h"
#include "core/resources.h"
#include "density.h"
#include "error_box.h"
#include "font.h"
#include "icon.h"

namespace forms::fltk {

Desktop::Desktop(std::string title) : title_(std::move(title)) {
  fl_open_display();  // at once, when OpenDisplay did it
  CatchTerminationSignals();
  UseInterfaceFaces();
  pixelsPerInch_ = DesktopPixelsPerInch();
  const Rgb face = ResolveColor(clBtnFace);
  ShadeGreysFrom(face);  // FLTK's bevels are shaded from it
  Fl::add_system_handler(&OnXEvent, nullptr);
  UseProgramIcon();
}

Desktop::~Desktop() {
  Fl::remove_system_handler(&OnXEvent);
  ReleaseTerminationSignals();
}

void Desktop::ReadFonts() {
  if (fontsRead_) return;
  if (!linux_desktop::FontsInstalled(title_)) std::exit(1);  // the line is written
  FreeFontsWhenClosed();
  fontsRead_ = true;
}

int Desktop::CaughtSignal() const { return CaughtTerminationSignal(); }

void Desktop::Run(TApplication& app) {
  const a11y::Session accessibility;  // screen readers, when the desktop runs an accessibility bus
  while (!app.Terminated()) Fl::wait(1e20);
}

std::optional<std::string_view> Desktop::ResourceData(std::string_view name) const {
  return FindEmbeddedResource(name);
}

void Desktop::ShowError(const std::string& title, const std::string& message) {
  // One box at a time: an error raised while one is up (by a timer's handler, say) is only
  // written to stderr, where the layer has already put it, instead of piling boxes up.
  if (showingError_) return;
  ReadFonts();
  showingError_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{showingError_};
  ErrorBox box(title, message, ButtonColorsOf(*this));
  box.set_modal();  // the program's windows take no input meanwhile; its timers run on
  box.show();
  box.ApplyHints();
  while (box.shown()) Fl::wait();
}

}  // namespace forms::fltk
