/*
 * Looks up Xft.dpi in the display's resource string through a temporary Xrm database, keeping 96
 * when any step fails.
 */
#include "density.h"

#include <FL/x.H>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>

namespace forms::fltk {

Integer DesktopPixelsPerInch() {
  const char* resources = XResourceManagerString(fl_display);
  if (!resources) return 96;
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(resources);
  char* type = nullptr;
  XrmValue value{};
  Integer dpi = 96;
  if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    const double parsed = std::atof(value.addr);
    // Text that is no number parses as 0 and fails the range; 120.5 rounds to 121.
    if (parsed >= 24 && parsed <= 960) dpi = static_cast<Integer>(std::lround(parsed));
  }
  XrmDestroyDatabase(db);
  return dpi;
}

}  // namespace forms::fltk
