// The conformance table played on a real desktop: each step of a case turned into what a user
// does there, and what the program prints checked against the case. One player for every
// desktop the tests drive from outside (X11 through XTest, Wayland through the compositor's
// virtual devices); a desktop only says how its user points, clicks, types and closes.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cases.h"

namespace e2e {

class ConformanceDesktop {
 public:
  virtual ~ConformanceDesktop() = default;
  // Moves the pointer to a place in the program's window, in client coordinates.
  virtual void PointAt(int x, int y) = 0;
  virtual void Click() = 0;
  virtual void Press() = 0;
  virtual void Release() = 0;
  // X key symbols: a chord held together ("Shift_L+Tab"), or one key down or up ("space").
  virtual void Type(const std::string& chord) = 0;
  virtual void KeyDown(const std::string& key) = 0;
  virtual void KeyUp(const std::string& key) = 0;
  // The window's close box, or what stands for it on the desktop.
  virtual void CloseBox() = 0;
  // Finds the message box titled "conformance", closes it with Enter and waits until it has
  // gone (failing the test where it does not).
  virtual void DismissMessageBox() = 0;
  virtual std::optional<int> WaitExit(std::chrono::milliseconds timeout) = 0;
};

// The program's own lines in what it wrote: its error reports ("conformance: ...") and what the
// libraries say are left out, since a line of the program never holds ": ".
std::vector<std::string> ProgramLines(const std::filesystem::path& output);

// Plays the case on a program started with its output in output, its window up and focused.
void PlayConformanceCase(const conformance::Case& c, ConformanceDesktop& desktop, const std::filesystem::path& output);

}  // namespace e2e
