#include "font.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>

#include <string>

// The current font's Xft font: FLTK declares it only for its own sources (FL_INTERNALS).
extern void* fl_xftfont;

namespace forms::fltk {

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
