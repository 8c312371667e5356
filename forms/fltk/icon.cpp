#include "icon.h"

#include <FL/Fl_Image.H>
#include <FL/Fl_Pixmap.H>
#include <FL/Fl_Window.H>

#include <string>
#include <vector>

namespace forms::fltk {

namespace {

// The strings of an XPM picture written as C source, in order.
std::vector<std::string> XpmLines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t open = text.find('"'); open != std::string_view::npos; open = text.find('"', open + 1)) {
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) break;
    lines.emplace_back(text.substr(open + 1, close - open - 1));
    open = close;
  }
  return lines;
}

}  // namespace

void UseIcon(std::string_view xpm) {
  std::vector<std::string> lines = XpmLines(xpm);
  std::vector<const char*> data;
  for (const std::string& line : lines) data.push_back(line.c_str());
  const Fl_Pixmap pixmap(data.data());
  if (pixmap.w() > 0) {
    const Fl_RGB_Image icon(&pixmap, FL_GRAY);
    Fl_Window::default_icon(&icon);  // copied by FLTK
  }
}

}  // namespace forms::fltk
