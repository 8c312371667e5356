#include "font.h"

#include <FL/Fl.H>
#include <fontconfig/fontconfig.h>

#include <cstdio>

namespace forms::fltk {

namespace {

bool HasCacheFolder(FcConfig* config) {
  FcStrList* folders = FcConfigGetCacheDirs(config);
  const bool any = folders && FcStrListNext(folders);
  if (folders) FcStrListDone(folders);
  return any;
}

// Reads fontconfig's configuration and its font lists and makes them current, as FcInit does,
// but without FcInit's extra pass over every configuration file that is available without being
// enabled (fontconfig keeps their descriptions for listing them; matching and drawing never use
// them): a third of the reading. Where the configuration is missing, broken or names no cache
// folder, FcInit's own way is taken, with its fallbacks and warnings.
bool ReadFontConfiguration() {
  if (FcConfig* config = FcConfigCreate()) {
    const bool read = FcConfigParseAndLoad(config, nullptr, FcTrue) && HasCacheFolder(config) &&
                      FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // once current, fontconfig holds a reference of its own
    if (read) return true;
  }
  return FcInit();
}

}  // namespace

bool FontsInstalled(const std::string& title) {
  // Xft would start fontconfig when the first font is opened: the configuration and the font
  // lists are read once, here, and Xft finds them current.
  bool any = false;
  if (ReadFontConfiguration()) {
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
  return static_cast<Fl_Fontsize>(font.CharacterHeight());
}

}  // namespace forms::fltk
