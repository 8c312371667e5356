// The faces and sizes captions are drawn in.
#pragma once

#include <FL/Enumerations.H>

#include <string>

#include "core/form.h"
#include "linux/fonts.h"

namespace forms::fltk {

// The classic interface font is narrow: the condensed sans face, as FL_HELVETICA, fits captions
// in the buttons that were sized for it (fontconfig falls back to the plain face where it is
// missing).
void UseInterfaceFaces();

// Xft keeps a font that is closed open still (up to 16), in case it is asked for again: told
// not to, it frees each font as it is closed. The program opens fonts it does not draw with
// only to measure a caption (TrialFace) and asks for none of them again. Called once the fonts
// are read, before the first font is opened.
void FreeFontsWhenClosed();

// A face of its own, the same as another, for measuring text at sizes it may not be drawn at:
// each size is closed when the next is asked for, and the last one when the trial ends, so a
// caption fitted to its button leaves open only the font it is drawn with. Text measures the
// same as on the face itself, its fonts being opened from the same name.
class TrialFace {
 public:
  explicit TrialFace(Fl_Font like) : like_(like) {}
  ~TrialFace() { Close(); }
  TrialFace(const TrialFace&) = delete;
  TrialFace& operator=(const TrialFace&) = delete;

  // Closes the size opened before and opens this one: the face returned is current at size.
  Fl_Font At(Fl_Fontsize size);

 private:
  void Close();

  Fl_Font like_;
  void* open_ = nullptr;  // the Xft font of the size opened last
};
// FLTK sizes are pixel heights of the characters, as a negative layout height is; a positive
// one counts the cell with its leading, about a fifth more.
Fl_Fontsize FontSize(const TFont& font);

}  // namespace forms::fltk
