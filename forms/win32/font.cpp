#include "font.h"

#include "text.h"

namespace forms::win32 {

namespace {

std::wstring FaceName(const std::string& name) {
  // The old bitmap face lacks most scripts and does not scale; the dialog alias names the
  // system's own user-interface face.
  if (name.empty() || name == "MS Sans Serif") return L"MS Shell Dlg 2";
  return Widen(name);
}

}  // namespace

HFONT MakeFont(const TFont& font) {
  LOGFONTW lf{};
  lf.lfHeight = font.Height;
  lf.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.Italic;
  lf.lfUnderline = font.Underline;
  lf.lfStrikeOut = font.StrikeOut;
  lf.lfCharSet = static_cast<BYTE>(font.Charset);
  const std::wstring face = FaceName(font.Name);
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

}  // namespace forms::win32
