#include "font.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace forms::fltk {

bool FontsInstalled(const std::string& title) {
  // Xft starts fontconfig the same way when the first font is opened: the configuration and
  // the font lists are read once, here.
  bool any = false;
  if (FcInit()) {
    const FcFontSet* fonts = FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
    any = fonts && fonts->nfont > 0;
  }
  if (!any) {
    const std::string line = title +
                             ": no fonts to draw with: fontconfig's configuration lists none; install a font "
                             "package (fonts-dejavu-core) or set FONTCONFIG_FILE to a configuration that lists "
                             "font folders\n";
    std::fputs(line.c_str(), stderr);
  }
  return any;
}

void UseInterfaceFaces() {
  Fl::set_font(FL_HELVETICA, " DejaVu Sans Condensed");
  Fl::set_font(FL_HELVETICA_BOLD, "BDejaVu Sans Condensed");
  Fl::set_font(FL_HELVETICA_ITALIC, "IDejaVu Sans Condensed");
  Fl::set_font(FL_HELVETICA_BOLD_ITALIC, "PDejaVu Sans Condensed");
}

Fl_Font FontFace(const TFont& font) {
  Fl_Font face = FL_HELVETICA;
  if (font.Name.find("Courier") != std::string::npos)
    face = FL_COURIER;
  else if (font.Name.find("Times") != std::string::npos)
    face = FL_TIMES;
  if (font.Bold) face += FL_BOLD;
  if (font.Italic) face += FL_ITALIC;
  return face;
}

Fl_Fontsize FontSize(const TFont& font) {
  return static_cast<Fl_Fontsize>(font.Height < 0 ? -font.Height : MulDiv(font.Height, 5, 6));
}

}  // namespace forms::fltk
