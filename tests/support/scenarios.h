// Short scripted sessions with each program, as a user would have them: the window shows, the
// program does its work a few times (ticks, moves, an error report), and the user closes it with
// the program's own controls. The reliability tests run them under strace and valgrind, which
// slow the programs down a great deal: every wait is generous.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "x_session.h"

namespace e2e {

// The button face, which the windows are filled with.
Color FaceColor();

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
void PlayTumbrik(Session& session, ::Window window, std::chrono::milliseconds patience);
// Lorvane_1: the button runs from the pointer five times, then Space catches it.
void PlayLorvane(Session& session, ::Window window, std::chrono::milliseconds patience);
// error_report: a handler throws, the message box is dismissed with Enter, Close closes.
void PlayErrorReport(Session& session, ::Window window, std::chrono::milliseconds patience);

// A program and the play a test runs it through.
struct Subject {
  const char* path;
  Play play;
};

inline void PrintTo(const Subject& s, std::ostream* os) { *os << s.play.name; }

// The title of the message box of the error_report program (its name as the layer shows it).
inline constexpr const char* kErrorReportTitle = "error_report";
// Where the error_report window's controls are, in client coordinates.
inline constexpr Rect kThrowButton{10, 10, 110, 30};
inline constexpr Rect kCloseButton{140, 10, 110, 30};
inline constexpr Rect kTickerRow{0, 55, 260, 40};

}  // namespace e2e
