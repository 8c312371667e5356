// Stored window layouts: the text format and its reader.
//
// A layout describes one window and its components:
//
//   # comment to the end of the line
//   Form1: TForm1 {
//     Caption = "Form1"              # string, UTF-8, escapes \" \\ \n \t
//     ClientWidth = 300              # integer, 32-bit signed
//     BorderStyle = bsSingle         # identifier: an enumerated value, True/False, a handler
//     BorderIcons = [biSystemMenu]   # set of identifiers
//     Font.Height = -11              # dotted names reach a sub-object's property
//     OnCreate = FormCreate          # event: the name of a handler method
//     Button1: TButton {             # a component: name, class, its own properties
//       Left = 10
//     }
//   }
//
// The builder knows what the programs' layouts use, no more (layout_builder.cpp): the classes
// TButton, TShape (always a circle) and TTimer; colours by the names the layouts give
// (clBtnFace, clLime, clRed, clWindowText, clYellow); and, where a layout gives a property one
// value only, that value alone: BorderStyle = bsSingle or bsSizeable (the default),
// BorderIcons = [biSystemMenu] (stored none, it has all three), Shape = stCircle and
// Brush.Style = bsClear. A window's Visible is not among them: a window starts hidden.
//
// Accepted and ignored, each with the one value the layouts give it (any other is an error):
// a window's AutoScroll and OldCreateOrder (False), Font.Color (clWindowText: captions are
// drawn in the desktop's button text colour), Font.Charset (DEFAULT_CHARSET: text is UTF-8),
// Font.Style ([]: the plain font) and TextHeight (a size, kept in TForm::TextHeight): a window
// is rescaled by the ratio of the screen's density to its PixelsPerInch, not by the ratio of
// text heights, since the layouts' font is not installed on these desktops and a substitute's
// line height would scale the windows differently on every machine; for the programs' layouts
// the two ratios agree. Any other property or value the builder does not know is an error.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

// A layout that cannot be read or bound. The message names the resource, the line and what
// was expected.
class ELayoutError : public std::runtime_error {
 public:
  ELayoutError(const std::string& resource, int line, const std::string& what);
  const std::string& Resource() const { return resource_; }
  int Line() const { return line_; }
  // The description without resource and line.
  const std::string& Detail() const { return detail_; }

 private:
  std::string resource_;
  int line_;
  std::string detail_;
};

struct LayoutValue {
  enum class Kind { Number, String, Identifier, Set };
  Kind kind = Kind::Number;
  std::int32_t number = 0;
  std::string text;                // String and Identifier
  std::vector<std::string> items;  // Set
  int line = 0;
};

struct LayoutProperty {
  std::string name;  // may be dotted: "Font.Height"
  LayoutValue value;
  int line = 0;
};

struct LayoutObject {
  std::string name;
  std::string className;
  int line = 0;
  std::vector<LayoutProperty> properties;
  std::vector<LayoutObject> children;
};

// Deepest nesting of objects a layout may use.
inline constexpr int kMaxLayoutDepth = 8;

// Reads one layout; throws ELayoutError naming `resource` on the first fault.
LayoutObject ReadLayout(std::string_view text, const std::string& resource);

// Describes a value for error messages: `"Form1"`, `bsSingle`, `[biSystemMenu]`, `300`.
std::string DescribeValue(const LayoutValue& value);

}  // namespace forms
