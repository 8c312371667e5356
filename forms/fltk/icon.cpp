#include "icon.h"

#include <FL/Fl_Image.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Window.H>
#include <strings.h>

#include <cstdio>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace forms::fltk {

namespace {

const char* const* programIcon = nullptr;

// FLTK parses each colour of an XPM picture with Xlib's XParseColor, which sends a colour name
// to the X server to look up, after starting Xlib's colour management: for the icon's "None",
// three round trips before the first window shows. A "#" followed by anything but hexadecimal
// digits Xlib refuses at once, and FLTK takes a refused colour as transparent, as it takes
// "None": the colour table is handed over with that spelling. The pixels are the same.
class WithoutColourNames {
 public:
  explicit WithoutColourNames(const char* const* xpm) {
    int width = 0, height = 0, colours = 0, perPixel = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 || height < 0 ||
        colours < 0 || perPixel < 1) {
      return;  // FLTK reports what it cannot read
    }
    lines_.assign(xpm, xpm + 1 + colours + height);
    for (int i = 1; i <= colours; ++i) {
      const std::string_view line = xpm[i];
      if (line.size() > static_cast<std::size_t>(perPixel) && IsNone(ColourOf(line.substr(perPixel)))) {
        kept_.push_back(std::string(line.substr(0, perPixel)) + " c #transparent");
        lines_[i] = kept_.back().c_str();
      }
    }
  }
  const char* const* Data(const char* const* xpm) const { return lines_.empty() ? xpm : lines_.data(); }

 private:
  // The value of the colour key ("c") in what follows a pixel's characters in the colour table.
  static std::string_view ColourOf(std::string_view rest) {
    auto word = [&rest] {
      const auto start = rest.find_first_not_of(" \t");
      if (start == std::string_view::npos) return rest = {};
      rest.remove_prefix(start);
      const std::string_view found = rest.substr(0, rest.find_first_of(" \t"));
      rest.remove_prefix(found.size());
      return found;
    };
    for (std::string_view key = word(); !key.empty(); key = word()) {
      const std::string_view value = word();
      if (key == "c") return value;
    }
    return {};
  }
  static bool IsNone(std::string_view colour) {
    return colour.size() == 4 && strncasecmp(colour.data(), "None", 4) == 0;
  }

  std::vector<const char*> lines_;
  std::list<std::string> kept_;  // the rewritten lines, which do not move
};

}  // namespace

ProgramIcon::ProgramIcon(const char* const* xpm) { programIcon = xpm; }

void UseProgramIcon() {
  if (!programIcon) return;
  const WithoutColourNames xpm(programIcon);
  const Fl_Pixmap pixmap(xpm.Data(programIcon));
  if (pixmap.w() > 0) {
    const Fl_RGB_Image icon(&pixmap, FL_GRAY);
    Fl_Window::default_icon(&icon);  // copied by FLTK
  }
}

}  // namespace forms::fltk
