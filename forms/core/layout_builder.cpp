/*
 * Applies a parsed layout to a form: sets the window's properties, creates its components and
 * connects both to the fields and handlers the window class published. Build settles the density
 * first, then applies the window's properties, then handles each component in layout order, and
 * last checks that no published field was left without one. The Apply functions choose a setter by
 * property name and take the value through a reader such as Int, Size or Bool, which checks its
 * kind. A mismatch goes to Fail, which throws ELayoutError and so ends the build.
 */
#include "layout_builder.h"

#include <algorithm>

#include <cstddef>
#include <set>
#include <string_view>

namespace forms {

namespace {

using Kind = LayoutValue::Kind;

// The names a layout may give values by: plain tables searched in order, which need no
// construction at start-up. Each is sorted by name, the order an error message lists them in.
template <class E>
struct Named {
  std::string_view name;
  E value;
};

// The colours the layouts name: a window's face, the caption text, the lamps.
constexpr Named<TColor> kColorNames[] = {
    {"clBtnFace", clBtnFace}, {"clLime", clLime}, {"clRed", clRed}, {"clWindowText", clWindowText}, {"clYellow", clYellow}};

// A separate flag reports success, because the value returned for an unknown name, E{}, could also
// be a real entry's value.
template <class E, std::size_t N>
E Lookup(const Named<E> (&table)[N], std::string_view name, bool& found) {
  for (const Named<E>& entry : table) {
    if (entry.name == name) {
      found = true;
      return entry.value;
    }
  }
  found = false;
  return E{};
}

// Joins the names for an error message, as in `clBtnFace, clLime, clRed`.
template <class E, std::size_t N>
std::string Choices(const Named<E> (&table)[N]) {
  std::string out;
  for (const Named<E>& entry : table) {
    if (!out.empty()) out += ", ";
    out += entry.name;
  }
  return out;
}

}  // namespace

// A screen reporting 72 counts as 96, and one reporting 120 stays 120. TForm uses this both at
// creation and on later density changes, so both scale by the same rule.
Integer LayoutDensity(Integer screenPixelsPerInch) { return std::max<Integer>(screenPixelsPerInch, 96); }

LayoutBuilder::LayoutBuilder(TForm& form, Publisher& published, std::string resource,
                             Integer screenPixelsPerInch)
    : form_(form), published_(published), resource_(std::move(resource)), screenPpi_(screenPixelsPerInch) {}

void LayoutBuilder::Fail(int line, const std::string& what) const { throw ELayoutError(resource_, line, what); }

void LayoutBuilder::Build(const LayoutObject& root) {
  // This comparison is exact, including case, although the resource itself was looked up by the
  // name in capitals.
  if (root.className != published_.className_)
    Fail(root.line, "expected the window class " + published_.className_ + ", found " + root.className);
  form_.Name = root.name;

  // The density must be known before any size is read.
  layoutPpi_ = screenPpi_;
  // Until the property is found the layout's density equals the screen's, so a layout that gives
  // none is used at its stored sizes.
  for (const LayoutProperty& p : root.properties) {
    if (p.name == "PixelsPerInch") {
      layoutPpi_ = Int(p);
      // The lower bound also keeps the divisor in Scaled from being zero.
      if (layoutPpi_ < 24 || layoutPpi_ > 2400) Fail(p.line, "expected PixelsPerInch from 24 to 2400, found " + DescribeValue(p.value));
    }
  }
  form_.PixelsPerInch = layoutPpi_;

  // Runs in the order of the text. No native window exists yet, so the form's setters only store
  // what they are given.
  for (const LayoutProperty& p : root.properties) ApplyForm(p);

  // Names of the components created so far, compared with the published fields at the end.
  std::set<std::string> bound;
  for (const LayoutObject& child : root.children) {
    // The reader accepts deeper nesting, but a window here has a single level of components.
    if (!child.children.empty())
      Fail(child.children.front().line, child.name + " (" + child.className + ") cannot hold components");
    if (child.name == root.name) Fail(child.line, "component " + child.name + " has the window's own name");
    // Looked up before anything is created, so a component always has a field waiting for it.
    const auto field = published_.fields_.find(child.name);
    if (field == published_.fields_.end())
      Fail(child.line, "unknown field " + child.name + ": " + published_.className_ + " publishes no field of that name");

    TComponent* component = nullptr;
    // Create hands ownership to the form; the pointer kept here only refers to the new component.
    if (child.className == "TButton") component = &form_.Create<TButton>();
    else if (child.className == "TShape") component = &form_.Create<TShape>();
    else if (child.className == "TTimer") component = &form_.Create<TTimer>();
    else Fail(child.line, "unknown class " + child.className + ": expected TButton, TShape or TTimer");
    component->Name = child.name;
    // Begun before any property is set. TForm::Build ends the loading state once the native window
    // and button peers exist.
    component->BeginLoad();
    // The published binder stores the pointer through a dynamic_cast, so a TShape in the layout
    // for a field declared as TButton* yields null and is refused here.
    if (!field->second(component))
      Fail(child.line, "field " + child.name + " of " + published_.className_ + " cannot hold a " + child.className);
    bound.insert(child.name);

    for (const LayoutProperty& p : child.properties) {
      // Only three classes can have been created above, so what is neither a button nor a shape is
      // a timer and the static_cast holds.
      if (auto* b = dynamic_cast<TButton*>(component)) ApplyButton(*b, p);
      else if (auto* s = dynamic_cast<TShape*>(component)) ApplyShape(*s, p);
      else ApplyTimer(*static_cast<TTimer*>(component), p);
    }
  }
  // The opposite check to the lookup above: after it, each published field points at a component,
  // and handlers need not test for null.
  for (const auto& [name, bind] : published_.fields_) {
    if (!bound.count(name)) Fail(root.line, "expected component " + name + ", which " + published_.className_ + " declares, but the layout has none");
  }
}

// With a layout made at 96 and a screen at 120, 300 becomes 300 * 120 / 96 = 375. The range is
// tested after scaling, so the limit is in pixels of this screen.
Integer LayoutBuilder::Scaled(const LayoutProperty& p, Integer value) const {
  return InRange(p, MulDiv(value, screenPpi_, layoutPpi_));
}

// Every coordinate and size stays within half the integer range, whatever the densities, so
// that a position plus a size (a right or bottom edge, an outer size) cannot overflow.
Integer LayoutBuilder::InRange(const LayoutProperty& p, Integer value) const {
  if (value > kMaxCoordinate || value < -kMaxCoordinate) {
    Fail(p.line, p.name + " is out of range (" + std::to_string(-kMaxCoordinate) + " to " +
                     std::to_string(kMaxCoordinate) + " pixels on this screen)");
  }
  return value;
}

// Positions may be negative and go through Int, while sizes go through Size. The rfind call with
// position 0 is a test for the prefix `Font.`, and substr(5) passes on what follows it.
void LayoutBuilder::ApplyForm(const LayoutProperty& p) {
  const std::string& n = p.name;
  if (n == "Left") form_.SetLeft(InRange(p, Int(p)));  // screen positions are used as stored
  else if (n == "Top") form_.SetTop(InRange(p, Int(p)));
  else if (n == "ClientWidth") form_.SetClientWidth(Scaled(p, Size(p)));
  else if (n == "ClientHeight") form_.SetClientHeight(Scaled(p, Size(p)));
  else if (n == "Caption") form_.SetCaption(String(p));
  else if (n == "Color") form_.Color = Color(p);
  else if (n == "AutoScroll" || n == "OldCreateOrder") Only(p, "False");  // accepted and ignored
  else if (n == "PixelsPerInch") {}  // read first
  else if (n == "TextHeight") form_.TextHeight = Size(p);
  else if (n == "OnCreate") form_.OnCreate = Notify(p);
  else if (n == "OnMouseMove") form_.OnMouseMove = MouseMove(p);
  else if (n.rfind("Font.", 0) == 0) ApplyFont(form_.Font, n.substr(5), p);
  else if (n == "BorderStyle") {
    // The two frames the layer draws: fixed, and sizeable (what a layout that stores none gets).
    if (p.value.kind == Kind::Identifier && p.value.text == "bsSizeable") form_.BorderStyle = bsSizeable;
    else if (p.value.kind == Kind::Identifier && p.value.text == "bsSingle") form_.BorderStyle = bsSingle;
    else Fail(p.line, "expected bsSingle or bsSizeable for BorderStyle, found " + DescribeValue(p.value));
  } else if (n == "BorderIcons") {
    // Throws unless the set is exactly this one item, so the assignment below needs no further
    // test.
    OnlySet(p, "biSystemMenu");  // the close box alone; stored none, the window has them all
    form_.BorderIcons = biSystemMenu;
  } else {
    UnknownProperty(published_.className_, p);
  }
}

// The name comes without its `Font.` prefix; p still carries the full name for messages.
void LayoutBuilder::ApplyFont(TFont& font, const std::string& name, const LayoutProperty& p) {
  if (name == "Name") {
    // The one face every backend stands in for.
    if (String(p) != "MS Sans Serif") Fail(p.line, "expected \"MS Sans Serif\" for Font.Name, found " + DescribeValue(p.value));
  } else if (name == "Height") {
    // Read with Int, since a negative height is meaningful: it gives the character height. At 120
    // on a layout made at 96, -11 becomes -14.
    font.Height = Scaled(p, Int(p));
  } else if (name == "Color") {
    Only(p, "clWindowText");  // accepted and ignored: captions are drawn in the button text colour
  } else if (name == "Charset") {
    Only(p, "DEFAULT_CHARSET");  // accepted and ignored: text is UTF-8, the font the desktop's
  } else if (name == "Style") {
    OnlySet(p, nullptr);  // accepted and ignored: the plain font, the only one drawn
  } else {
    UnknownProperty("TFont", p);
  }
}

// Handles what buttons and shapes share. False means only that the name is not one of these, and
// the caller then tries its own; a known name with a bad value throws instead.
bool LayoutBuilder::ApplyControl(TControl& c, const LayoutProperty& p) {
  const std::string& n = p.name;
  if (n == "Left") c.SetLeft(Scaled(p, Int(p)));
  else if (n == "Top") c.SetTop(Scaled(p, Int(p)));
  else if (n == "Width") c.SetWidth(Scaled(p, Size(p)));
  else if (n == "Height") c.SetHeight(Scaled(p, Size(p)));
  else if (n == "Visible") c.SetVisible(Bool(p));
  else if (n == "Enabled") c.SetEnabled(Bool(p));
  else if (n == "OnMouseMove") c.OnMouseMove = MouseMove(p);
  else return false;
  return true;
}

void LayoutBuilder::ApplyButton(TButton& b, const LayoutProperty& p) {
  const std::string& n = p.name;
  if (ApplyControl(b, p)) return;
  // The button's own properties hold no pixel sizes, so nothing from here on is scaled.
  if (n == "Caption") b.SetCaption(String(p));
  else if (n == "Default") b.SetDefault(Bool(p));
  else if (n == "TabOrder") b.SetTabOrder(Size(p));
  else if (n == "TabStop") b.SetTabStop(Bool(p));
  else if (n == "OnClick") b.OnClick = Notify(p);
  else UnknownProperty("TButton", p);
}

void LayoutBuilder::ApplyShape(TShape& s, const LayoutProperty& p) {
  const std::string& n = p.name;
  if (ApplyControl(s, p)) return;
  if (n == "Shape") {
    // Checked but not stored, as there is no other figure to choose.
    Only(p, "stCircle");  // the one figure a shape draws
  } else if (n == "Pen.Color") {
    s.Pen()->SetColor(Color(p));
  } else if (n == "Brush.Style") {
    Only(p, "bsClear");  // a lamp starts unlit; its handler fills it
    s.Brush()->SetStyle(bsClear);
  } else {
    UnknownProperty("TShape", p);
  }
}

void LayoutBuilder::ApplyTimer(TTimer& t, const LayoutProperty& p) {
  const std::string& n = p.name;
  // Taken as stored: an interval does not depend on the screen's density.
  if (n == "Interval") t.SetInterval(Size(p));
  else if (n == "OnTimer") t.SetOnTimer(Notify(p));
  else UnknownProperty("TTimer", p);
}

Integer LayoutBuilder::Int(const LayoutProperty& p) const {
  if (p.value.kind != Kind::Number) Fail(p.line, "expected an integer for " + p.name + ", found " + DescribeValue(p.value));
  return p.value.number;
}

// Also used for numbers that are not sizes but must not be negative, such as TabOrder and
// Interval.
Integer LayoutBuilder::Size(const LayoutProperty& p) const {
  const Integer v = Int(p);
  if (v < 0) Fail(p.line, "expected 0 or more for " + p.name + ", found " + std::to_string(v));
  return v;
}

// The spelling is exact: `true` or 1 is an error.
bool LayoutBuilder::Bool(const LayoutProperty& p) const {
  if (p.value.kind == Kind::Identifier && p.value.text == "True") return true;
  if (p.value.kind == Kind::Identifier && p.value.text == "False") return false;
  Fail(p.line, "expected True or False for " + p.name + ", found " + DescribeValue(p.value));
}

std::string LayoutBuilder::String(const LayoutProperty& p) const {
  if (p.value.kind != Kind::String) Fail(p.line, "expected a \"string\" for " + p.name + ", found " + DescribeValue(p.value));
  return p.value.text;
}

TColor LayoutBuilder::Color(const LayoutProperty& p) const {
  bool found = false;
  // For a value that is not an identifier the lookup is skipped and found stays false, so a number
  // or a string gets the same message as an unknown name.
  const TColor c = p.value.kind == Kind::Identifier ? Lookup(kColorNames, p.value.text, found) : 0;
  if (!found) {
    Fail(p.line, "expected one of " + Choices(kColorNames) + " for " + p.name + ", found " + DescribeValue(p.value));
  }
  return c;
}

// Checks a property that may have one value only; storing anything is left to the caller.
void LayoutBuilder::Only(const LayoutProperty& p, const char* value) const {
  if (p.value.kind != Kind::Identifier || p.value.text != value)
    Fail(p.line, std::string("expected ") + value + " for " + p.name + ", found " + DescribeValue(p.value));
}

// A null item asks for the empty set `[]`; otherwise the set must hold that one item and no other.
void LayoutBuilder::OnlySet(const LayoutProperty& p, const char* item) const {
  const bool matches = p.value.kind == Kind::Set &&
                       (item ? p.value.items.size() == 1 && p.value.items.front() == item : p.value.items.empty());
  if (!matches) {
    Fail(p.line, std::string("expected [") + (item ? item : "") + "] for " + p.name + ", found " + DescribeValue(p.value));
  }
}

std::string LayoutBuilder::Ident(const LayoutProperty& p, const char* expected) const {
  if (p.value.kind != Kind::Identifier)
    Fail(p.line, std::string("expected ") + expected + " for " + p.name + ", found " + DescribeValue(p.value));
  return p.value.text;
}

// Handlers are published in two maps, one for each signature. When the name is missing here but
// present in the other map, the message says that the parameters differ, not that the handler is
// unknown.
TNotifyEvent LayoutBuilder::Notify(const LayoutProperty& p) const {
  const std::string name = Ident(p, "a handler name");
  const auto it = published_.notify_.find(name);
  if (it != published_.notify_.end()) return it->second;
  if (published_.mouseMove_.count(name))
    Fail(p.line, "handler " + name + " takes (Sender, Shift, X, Y); " + p.name + " needs a handler taking (Sender)");
  Fail(p.line, "unknown handler " + name + ": " + published_.className_ + " publishes no such method");
}

TMouseMoveEvent LayoutBuilder::MouseMove(const LayoutProperty& p) const {
  const std::string name = Ident(p, "a handler name");
  const auto it = published_.mouseMove_.find(name);
  if (it != published_.mouseMove_.end()) return it->second;
  // The same distinction as in Notify, the other way round: a handler taking only the sender
  // cannot serve a mouse event.
  if (published_.notify_.count(name))
    Fail(p.line, "handler " + name + " takes (Sender); " + p.name + " needs a handler taking (Sender, Shift, X, Y)");
  Fail(p.line, "unknown handler " + name + ": " + published_.className_ + " publishes no such method");
}

// The caller supplies the class name, because a property does not record which object it came
// from.
void LayoutBuilder::UnknownProperty(const std::string& className, const LayoutProperty& p) const {
  Fail(p.line, "unknown property " + p.name + " of " + className);
}

}  // namespace forms
