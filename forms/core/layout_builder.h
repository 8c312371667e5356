// Builds a window's components from its layout and binds them to the window class by name.
#pragma once

#include <cstdint>
#include <string>

#include "form.h"
#include "layout.h"

namespace forms {

// The largest coordinate or size a layout may give, once scaled to the screen.
inline constexpr Integer kMaxCoordinate = INT32_MAX / 2;

// The density a window is laid out at on a screen of screenPixelsPerInch: the screen's, never
// below 96. The programs' layouts are drawn for at least 96 pixels per inch, and their handlers
// place controls in the layouts' pixels (Tumbrik's grid of cells): a layout shrunk below that
// would put the jumping button on "Выход" and cells outside the window. The classic platform
// never reports less either.
Integer LayoutDensity(Integer screenPixelsPerInch);

class LayoutBuilder {
 public:
  LayoutBuilder(TForm& form, Publisher& published, std::string resource, Integer screenPixelsPerInch);

  // Sets the window's properties, creates its components (left loading: the caller ends their
  // loading once the native window exists), binds fields and events. Throws ELayoutError. A
  // window from a layout starts hidden (no layout stores Visible): the program shows it.
  void Build(const LayoutObject& root);

 private:
  [[noreturn]] void Fail(int line, const std::string& what) const;
  Integer Scaled(const LayoutProperty& p, Integer value) const;
  Integer InRange(const LayoutProperty& p, Integer value) const;

  void ApplyForm(const LayoutProperty& p);
  void ApplyFont(TFont& font, const std::string& name, const LayoutProperty& p);
  bool ApplyControl(TControl& c, const LayoutProperty& p);
  void ApplyButton(TButton& b, const LayoutProperty& p);
  void ApplyShape(TShape& s, const LayoutProperty& p);
  void ApplyTimer(TTimer& t, const LayoutProperty& p);

  // Value readers: each fails with what was expected.
  Integer Int(const LayoutProperty& p) const;
  Integer Size(const LayoutProperty& p) const;
  bool Bool(const LayoutProperty& p) const;
  std::string String(const LayoutProperty& p) const;
  TColor Color(const LayoutProperty& p) const;
  std::string Ident(const LayoutProperty& p, const char* expected) const;
  // The one value (an identifier), or the one set (of `item`, or empty when null), that a
  // property may have: each such property of the programs' layouts takes one value only.
  void Only(const LayoutProperty& p, const char* value) const;
  void OnlySet(const LayoutProperty& p, const char* item) const;
  TNotifyEvent Notify(const LayoutProperty& p) const;
  TMouseMoveEvent MouseMove(const LayoutProperty& p) const;
  [[noreturn]] void UnknownProperty(const std::string& className, const LayoutProperty& p) const;

  TForm& form_;
  Publisher& published_;
  std::string resource_;
  Integer screenPpi_;
  Integer layoutPpi_ = 0;
};

}  // namespace forms
