// What the accessibility bus is told when the program changes: the events between two trees.
#include <gtest/gtest.h>

#include "linux/a11y/changes.h"

namespace forms::a11y {

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of Event, outside the unnamed one. A focus loss prints as "2
// Object:StateChanged:focused=0".
void PrintTo(const Event& e, std::ostream* os) {
  *os << e.source << ' ' << e.kind << ':' << e.member << ':' << e.detail << '=' << e.detail1;
  if (e.data == Event::Data::Text) *os << " \"" << e.text << '"';
  if (e.data == Event::Data::Child) *os << " child " << e.child;
}

namespace {

// Expected events name their source by these ids, so they must differ from each other and from 0,
// which Child() uses as its source.
constexpr NodeId kWindow = 100, kOther = 200, kCatch = 1, kLeave = 2;

// focused and isDefault keep their defaults here; Shown() sets them on the one button that has
// them.
ButtonNode Button(NodeId id, const char* name, Box at) {
  ButtonNode b;
  b.id = id;
  b.name = name;
  b.extents = at;
  b.visible = b.showing = b.enabled = b.focusable = true;
  return b;
}

// Tumbrik's window as it shows: the jumping button in the first cell, "Выход" the default.
Tree Shown() {
  // The numbers agree with each other: the client area starts 3 right of and 23 below the window's
  // corner, and with 3 more at the right and bottom, 3+300+3 = 306 and 23+200+3 = 226. Button
  // boxes use the same coordinates, so the first, at 113,113, is 10,10 inside the client area.
  WindowNode w;
  w.id = kWindow;
  w.name = "Form1";
  w.extents = {100, 80, 306, 226};
  w.client = {103, 103, 300, 200};
  w.showing = w.active = true;
  // Catch() and Leave() pick the buttons by position, so this order must stay.
  w.buttons = {Button(kCatch, "Нажми меня!", {113, 113, 80, 30}), Button(kLeave, "Выход", {213, 263, 80, 30})};
  w.buttons[1].isDefault = w.buttons[1].focused = true;
  // This window starts out not showing and has no buttons. Its removal is therefore expected as a
  // lone "remove" event, without Window Destroy.
  WindowNode light;
  light.id = kOther;
  light.name = "Светофор";
  return {"Tumbrik", {w, light}};
}

// set is 1 when the state is gained and 0 when it is lost.
Event State(NodeId source, const char* state, int set) {
  Event e;
  e.source = source;
  e.kind = "Object";
  e.member = "StateChanged";
  e.detail = state;
  e.detail1 = set;
  return e;
}

// Renamed(), Moved() and Child() start from this event and add their payload.
Event Plain(NodeId source, const char* kind, const char* member) {
  Event e;
  e.source = source;
  e.kind = kind;
  e.member = member;
  return e;
}

Event Renamed(NodeId source, const char* name) {
  Event e = Plain(source, "Object", "PropertyChange");
  e.detail = "accessible-name";
  e.data = Event::Data::Text;
  e.text = name;
  return e;
}

Event Moved(NodeId source, Box to) {
  Event e = Plain(source, "Object", "BoundsChanged");
  e.data = Event::Data::Box;
  e.box = to;
  return e;
}

// index is the window's place in the list that holds it: the old list for "remove", the new one
// for "add".
Event Child(const char* change, int index, NodeId window) {
  Event e = Plain(0, "Object", "ChildrenChanged");
  e.detail = change;
  e.detail1 = index;
  e.data = Event::Data::Child;
  e.child = window;
  return e;
}

// change is a plain function pointer, so the lambdas given for it cannot capture; they reach
// everything through the tree.
struct Case {
  const char* name;
  void (*change)(Tree&);
  std::vector<Event> expected;
};

// Without this GoogleTest would print the raw bytes of the struct as the parameter.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The fixture shares its name with the function under test, so the tests call that function as
// a11y::Changes; the bare name would mean this class.
class Changes : public ::testing::TestWithParam<Case> {};

// Vectors are compared element by element, so a case fixes the order and number of the events as
// well as their content.
TEST_P(Changes, Announced) {
  const Tree before = Shown();
  Tree after = before;
  GetParam().change(after);
  EXPECT_EQ(a11y::Changes(before, after), GetParam().expected);
}

ButtonNode& Catch(Tree& t) { return t.windows[0].buttons[0]; }
ButtonNode& Leave(Tree& t) { return t.windows[0].buttons[1]; }

// The last argument turns each case's name into part of the test's name, so the names must be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Changes,
    ::testing::Values(
        Case{"Nothing", [](Tree&) {}, {}},
        Case{"Jumped", [](Tree& tree) { Catch(tree).extents = {213, 163, 80, 30}; }, {Moved(kCatch, {213, 163, 80, 30})}},
        Case{"Caught",
             [](Tree& tree) {
               // Two flags give three state events, because a change of enabled is announced both
               // as "enabled" and as "sensitive".
               Catch(tree).name = "Готово!";
               Catch(tree).enabled = Catch(tree).focusable = false;
             },
             {Renamed(kCatch, "Готово!"), State(kCatch, "enabled", 0), State(kCatch, "sensitive", 0),
              State(kCatch, "focusable", 0)}},
        Case{"ButtonHidden",
             [](Tree& tree) { Catch(tree).visible = Catch(tree).showing = false; },
             {State(kCatch, "visible", 0), State(kCatch, "showing", 0)}},
        Case{"FocusMoved",
             [](Tree& tree) {
               // The loss is expected before the gain although the button gaining the focus comes
               // first in the tree. A gain also brings a Focus event; a loss does not.
               Leave(tree).focused = false;
               Catch(tree).focused = true;
             },
             {State(kLeave, "focused", 0), State(kCatch, "focused", 1), Plain(kCatch, "Focus", "Focus")}},
        Case{"WindowDeactivated",
             [](Tree& tree) {
               tree.windows[0].active = false;
               Leave(tree).focused = false;
             },
             {State(kLeave, "focused", 0), State(kWindow, "active", 0), Plain(kWindow, "Window", "Deactivate")}},
        Case{"OtherWindowShown",
             [](Tree& tree) { tree.windows[1].showing = true; },
             {Plain(kOther, "Window", "Create"), State(kOther, "visible", 1), State(kOther, "showing", 1)}},
        Case{"WindowClosed",
             [](Tree& tree) {
               // The buttons stay visible and lose just showing, so no "visible" event is expected
               // for them. The focus loss comes ahead of the window's own events.
               tree.windows[0].showing = tree.windows[0].active = false;
               for (ButtonNode& b : tree.windows[0].buttons) b.showing = b.focused = false;
             },
             {State(kLeave, "focused", 0), Plain(kWindow, "Window", "Destroy"), State(kWindow, "visible", 0),
              State(kWindow, "showing", 0), State(kWindow, "active", 0), Plain(kWindow, "Window", "Deactivate"),
              State(kCatch, "showing", 0), State(kLeave, "showing", 0)}},
        Case{"WindowGone",
             [](Tree& tree) { tree.windows.erase(tree.windows.begin() + 1); },
             {Child("remove", 1, kOther)}},
        Case{"WindowRenamedAndMoved",
             [](Tree& tree) {
               // Adding 10 to x takes the box from 100 to 110. The buttons' boxes are left alone,
               // so the window alone reports a move.
               tree.windows[0].name = "Форма";
               tree.windows[0].extents.x += 10;
             },
             {Renamed(kWindow, "Форма"), Moved(kWindow, {110, 80, 306, 226})}}),
    [](const auto& p) { return std::string(p.param.name); });

// For a window that is new in the list, Create and Activate follow the "add" without any
// StateChanged events, unlike a listed window that begins to show.
TEST(ChangesOfNewWindows, AddedThenShownAndActivated) {
  Tree before = Shown(), after = Shown();
  before.windows.pop_back();
  after.windows[1].showing = after.windows[1].active = true;
  EXPECT_EQ(a11y::Changes(before, after),
            (std::vector<Event>{Child("add", 1, kOther), Plain(kOther, "Window", "Create"),
                                Plain(kOther, "Window", "Activate")}));
}

// A reader that listened before the program started hears its window shown and activated and the
// focus given, once the application is on the desktop; and it hears them closed as it ends.
TEST(ChangesAtStartAndEnd, ShownActivatedFocusedThenClosed) {
  const Tree shown = Shown();
  // Hidden() keeps the windows and buttons in the tree, so no ChildrenChanged is expected, and the
  // focus comes last, after its window is active.
  const Tree hidden = Hidden(shown);
  EXPECT_EQ(a11y::Changes(hidden, shown),
            (std::vector<Event>{Plain(kWindow, "Window", "Create"), State(kWindow, "visible", 1),
                                State(kWindow, "showing", 1), State(kCatch, "showing", 1), State(kLeave, "showing", 1),
                                State(kWindow, "active", 1), Plain(kWindow, "Window", "Activate"),
                                State(kLeave, "focused", 1), Plain(kLeave, "Focus", "Focus")}));
  // Built by hand with the same edits as the WindowClosed case, so the equality below ties the end
  // of the program to the events listed there.
  Tree closed = shown;
  closed.windows[0].showing = closed.windows[0].active = false;
  for (ButtonNode& b : closed.windows[0].buttons) b.showing = b.focused = false;
  EXPECT_EQ(hidden, closed);
  EXPECT_TRUE(hidden.windows[0].buttons[0].visible) << "a button on a hidden window is still visible on it";
}

}  // namespace
}  // namespace forms::a11y

namespace forms::a11y {
namespace {

// Each part of the detail gets a capital and the hyphens go, so "is-default" becomes "IsDefault".
// An empty detail still leaves the closing colon.
TEST(EventTypes, AsReadersNameThem) {
  Event focused;
  focused.kind = "Object";
  focused.member = "StateChanged";
  focused.detail = "focused";
  Event moved;
  moved.kind = "Object";
  moved.member = "BoundsChanged";
  Event created;
  created.kind = "Window";
  created.member = "Create";
  Event focus;
  focus.kind = focus.member = "Focus";
  Event isDefault = focused;
  isDefault.detail = "is-default";
  Event renamed;
  renamed.kind = "Object";
  renamed.member = "PropertyChange";
  renamed.detail = "accessible-name";
  EXPECT_EQ(EventType(focused), "Object:StateChanged:Focused");
  EXPECT_EQ(EventType(isDefault), "Object:StateChanged:IsDefault");
  EXPECT_EQ(EventType(renamed), "Object:PropertyChange:AccessibleName");
  EXPECT_EQ(EventType(moved), "Object:BoundsChanged:");
  EXPECT_EQ(EventType(created), "Window:Create:");
  EXPECT_EQ(EventType(focus), "Focus:Focus:");
}

// listened is what a reader registered, possibly with parts left empty; type is a full name in the
// form EventType() gives.
struct Listened {
  const char* listened;
  const char* type;
  bool wanted;
};

class Listeners : public ::testing::TestWithParam<Listened> {};

// An empty or absent part accepts anything, while a given part must match whole: "Object:State:"
// does not take StateChanged, and asking for Focused does not take an event without a detail.
TEST_P(Listeners, WantEventsOfTheirKind) {
  EXPECT_EQ(Wanted(GetParam().listened, GetParam().type), GetParam().wanted)
      << GetParam().listened << " / " << GetParam().type;
}

// As pyatspi's readers register them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Listeners,
    ::testing::Values(Listened{"", "Object:StateChanged:Focused", true},
                      Listened{"Object::", "Object:StateChanged:Focused", true},
                      Listened{"Object:StateChanged:", "Object:StateChanged:Focused", true},
                      Listened{"Object:StateChanged", "Object:StateChanged:Focused", true},
                      Listened{"Object:StateChanged:Focused", "Object:StateChanged:Focused", true},
                      Listened{"Object:StateChanged:Showing", "Object:StateChanged:Focused", false},
                      Listened{"Object:StateChanged:Focused", "Object:StateChanged:", false},
                      Listened{"Object:State:", "Object:StateChanged:Focused", false},
                      Listened{"Window::", "Object:StateChanged:Focused", false},
                      Listened{"Window:Create:", "Window:Create:", true},
                      Listened{"Window:Destroy:", "Window:Create:", false},
                      Listened{"Focus::", "Focus:Focus:", true},
                      Listened{"Object:PropertyChange:AccessibleName", "Object:PropertyChange:AccessibleName", true},
                      Listened{"Object:PropertyChange:AccessibleDescription", "Object:PropertyChange:AccessibleName",
                               false}));

}  // namespace
}  // namespace forms::a11y
