// What the tests expect of the programs on the screen, and the steps a user takes with them: the
// colours and places the programs draw in (from the programs' own rules where they have them),
// and short scripted sessions with each program, as a user would have them: the window shows,
// the program does its work a few times (ticks, moves, an error report), and the user closes it
// with the program's own controls. The reliability tests run those under strace and valgrind,
// which slow the programs down a great deal: every wait is generous.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/types.h"
#include "x_session.h"

namespace e2e {

// A user at one window of a desktop, in the window's client coordinates: what the plays below
// need of a desktop, whichever it is (X here, Wayland in wayland_user.h).
class WindowUser {
 public:
  virtual ~WindowUser() = default;
  // The client area, addressed in client coordinates.
  virtual Picture Look() = 0;
  virtual void PointAt(int x, int y) = 0;
  // The left button.
  virtual void Click() = 0;
  // Gives the window the keyboard focus and waits until the desktop reports it there.
  virtual bool Focus() = 0;
  // Presses and releases keys named as key symbols, one chord after another ("Tab Return",
  // "Shift_L+Tab").
  virtual void Type(const std::string& keys) = 0;
};

// The same user on an X session.
class XWindowUser : public WindowUser {
 public:
  XWindowUser(Session& session, ::Window window) : session_(session), window_(window) {}
  Picture Look() override;
  void PointAt(int x, int y) override;
  void Click() override;
  bool Focus() override;
  void Type(const std::string& keys) override;

 private:
  Session& session_;
  ::Window window_;
};

// A colour of the layer's scheme as the Linux desktop draws it.
Color ColorOf(forms::TColor color);
// The button face, which the windows are filled with.
Color FaceColor();

// A rectangle `by` pixels inside r on every side.
Rect Inset(const Rect& r, int by);
// How many pixels of the rectangle's outline have the colour, and how many it has.
int OutlineCount(const Picture& p, const Rect& r, Color c);
int Perimeter(const Rect& r);
// Whether the button shows the focus: a dotted black rectangle four pixels in.
bool ShowsFocus(const Picture& p, const Rect& button);

// --- Tumbrik ---
// Where the jumping button shows for a cell of the grid (0 to 8), in client coordinates.
Rect TumbrikCell(int cell);
// The rows the jumping button stays in, and the exit button below them.
inline constexpr Rect kTumbrikGrid{0, 0, 300, 150};
inline constexpr Rect kTumbrikExitArea{0, 150, 300, 50};
inline constexpr Rect kTumbrikExitButton{110, 160, 80, 30};
// Watches the jumping button (jumpingButton: where it shows now, if it does) until it has been
// seen at `enough` cells of the grid, or at a place that is none of them, or patience runs out.
struct TumbrikCellsSeen {
  std::set<int> cells;
  std::optional<Rect> offGrid;  // where it showed on no cell
};
TumbrikCellsSeen WatchTumbrikCells(const std::function<std::optional<Rect>()>& jumpingButton, std::size_t enough,
                                   std::chrono::milliseconds patience);
// Clicks the jumping button where it is seen until it shows it was hit (its caption goes grey:
// no black pixel inside its bevel), trying `attempts` times, each time waiting `patience` for
// the button and a little longer than a tick for the grey; returns where it stopped.
std::optional<Rect> CatchJumpingButton(WindowUser& user, int attempts, std::chrono::milliseconds patience);
std::optional<Rect> CatchJumpingButton(Session& session, ::Window window, int attempts,
                                       std::chrono::milliseconds patience);

// --- Lorvane_1 ---
// The runaway button's next place as the program works it out: its next draw of the run-time
// generator (forms::RandSeed, which a test sets to the program's start, 0), one step of its rule,
// held inside the window's outer size.
Rect RunawayJump(const Rect& button, int outerWidth, int outerHeight);

// The ink (what differs from the button face) inside `area` of the window's client area.
std::optional<Rect> InkIn(Session& session, ::Window window, const Rect& area);

// Moves the pointer to the middle of a rectangle given in the window's client coordinates.
void PointAt(Session& session, ::Window window, const Rect& r);

// Each play starts with the program's main window shown and ends once the user has asked the
// program to close; it throws std::runtime_error naming the step that did not happen.
struct Play {
  const char* name;
  const char* windowTitle;
  void (*run)(Session& session, ::Window window, std::chrono::milliseconds patience);
};

// Tumbrik: the button jumps at least twice, is caught, and Enter closes the program.
void PlayTumbrik(WindowUser& user, std::chrono::milliseconds patience);
void PlayTumbrik(Session& session, ::Window window, std::chrono::milliseconds patience);
// Lorvane_1: the button runs from the pointer five times, then Space catches it.
void PlayLorvane(WindowUser& user, std::chrono::milliseconds patience);
void PlayLorvane(Session& session, ::Window window, std::chrono::milliseconds patience);
// error_report: a handler throws, the message box is dismissed with Enter, Close closes.
void PlayErrorReport(Session& session, ::Window window, std::chrono::milliseconds patience);

// A program and the play a test runs it through.
struct Subject {
  const char* path;
  Play play;
};

inline void PrintTo(const Subject& s, std::ostream* os) { *os << s.play.name; }

// Each program with its play, given the programs' paths as the test's build knows them.
std::vector<Subject> EveryProgram(const char* tumbrik, const char* lorvane, const char* errorReport);
// Names a parameterised test's case after its subject's play.
struct NameOfPlay {
  template <class Param>
  std::string operator()(const Param& p) const {
    return p.param.play.name;
  }
};

// The title of the message box of the error_report program (its name as the layer shows it).
inline constexpr const char* kErrorReportTitle = "error_report";
// Where the error_report window's controls are, in client coordinates.
inline constexpr Rect kThrowButton{10, 10, 110, 30};
inline constexpr Rect kCloseButton{140, 10, 110, 30};
inline constexpr Rect kTickerRow{0, 55, 260, 40};

}  // namespace e2e
