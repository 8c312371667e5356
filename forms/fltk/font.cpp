#include "font.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

// The current font's Xft font: FLTK declares it only for its own sources (FL_INTERNALS).
extern void* fl_xftfont;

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

// Whether the process has reached its limit of open files: fontconfig then reads no configuration
// and no font, and says only that the configuration file cannot be opened.
bool OutOfDescriptors(rlim_t& limit) {
  const int probe = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (probe >= 0) {
    close(probe);
    return false;
  }
  if (errno != EMFILE) return false;
  rlimit r{};
  limit = getrlimit(RLIMIT_NOFILE, &r) == 0 ? r.rlim_cur : 0;
  return true;
}

// Whether some font has the Cyrillic letters every caption of the programs is written in
// (fontconfig lists the fonts whose characters include the pattern's).
bool CyrillicFontInstalled() {
  FcCharSet* letters = FcCharSetCreate();
  for (FcChar32 c = 0x410; c <= 0x44F; ++c) FcCharSetAddChar(letters, c);  // А to я
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddCharSet(pattern, FC_CHARSET, letters);
  FcObjectSet* file = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* found = FcFontList(nullptr, pattern, file);
  const bool any = found && found->nfont > 0;
  if (found) FcFontSetDestroy(found);
  FcObjectSetDestroy(file);
  FcPatternDestroy(pattern);
  FcCharSetDestroy(letters);
  return any;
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
  rlim_t limit = 0;
  if (!any && OutOfDescriptors(limit)) {
    const std::string line = title + ": cannot read the fonts: the process may open no more files (its limit, "
                             "ulimit -n, is " + std::to_string(limit) + "); raise the limit\n";
    std::fputs(line.c_str(), stderr);
  } else if (!any) {
    const std::string line = title +
                             ": no fonts to draw with: fontconfig's configuration lists none; install a font "
                             "package (fonts-dejavu-core) or set FONTCONFIG_FILE to a configuration that lists "
                             "font folders\n";
    std::fputs(line.c_str(), stderr);
  } else if (!CyrillicFontInstalled()) {
    // The program runs on, its captions blank: the user is told why.
    const std::string line = title +
                             ": no installed font has Cyrillic letters: the captions cannot be drawn; install a "
                             "font package that has them (fonts-dejavu-core)\n";
    std::fputs(line.c_str(), stderr);
  }
  return any;
}

void UseInterfaceFaces() {
  Fl::set_font(FL_HELVETICA, " DejaVu Sans Condensed");  // plain: the only style drawn
}

void FreeFontsWhenClosed() {
  // The display's defaults as they stand (from its resources: Xft.dpi, hinting and the rest),
  // with no closed font kept.
  FcPattern* defaults = FcPatternCreate();
  if (!defaults) return;
  XftDefaultSubstitute(fl_display, fl_screen, defaults);
  if (!FcPatternAddInteger(defaults, XFT_MAX_UNREF_FONTS, 0) || !XftDefaultSet(fl_display, defaults)) {
    FcPatternDestroy(defaults);  // Xft keeps its own defaults: closed fonts cost memory, nothing more
  }
}

namespace {
constexpr Fl_Font kTrialFace = FL_FREE_FONT;  // no layout's font maps to it (FL_HELVETICA is theirs)
}

// FLTK 1.3 never closes an Xft font: a face given another name forgets its fonts and leaves
// them open. The trial face's are closed here, found through FLTK's own fl_xftfont.
// library_internals_tests checks both against the FLTK built with (docs/performance.md,
// "Library internals").
static_assert(FL_MAJOR_VERSION == 1 && FL_MINOR_VERSION == 3 && FL_PATCH_VERSION == 8,
              "written against FLTK 1.3.8: check fl_xftfont and its fonts' closing with library_internals_tests");

void TrialFace::Close() {
  if (!open_) return;
  Fl::set_font(kTrialFace, "");  // FLTK forgets the face's fonts (and the current one)
  XftFontClose(fl_display, static_cast<XftFont*>(open_));
  open_ = nullptr;
}

Fl_Font TrialFace::At(Fl_Fontsize size) {
  Close();
  Fl::set_font(kTrialFace, Fl::get_font(like_));
  fl_font(kTrialFace, size);
  open_ = fl_xftfont;
  return kTrialFace;
}

Fl_Fontsize FontSize(const TFont& font) {
  return static_cast<Fl_Fontsize>(font.CharacterHeight());
}

}  // namespace forms::fltk
