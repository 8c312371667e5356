#include "font.h"

namespace forms::win32 {

HFONT MakeFont(const TFont& font) {
  LOGFONTW lf{};
  lf.lfHeight = font.Height;
  lf.lfWeight = FW_NORMAL;  // the layouts' font is plain and of the default character set
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;  // where the face is missing, a sans serif one
  // The layouts' face is "MS Sans Serif". That old bitmap face lacks most scripts and does not
  // scale; its scalable successor, with the same narrow letters and every script the bitmap face
  // lacks, has come with every Windows since 2000. (The dialog face, Tahoma, runs wider than the
  // buttons were sized for.)
  const std::wstring face = L"Microsoft Sans Serif";
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

}  // namespace forms::win32
