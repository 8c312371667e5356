// The two programs as the Wayland tests start them (TUMBRIK and LORVANE: their paths in the
// build), each with the title of its main window and its scripted session.
#pragma once

#include <chrono>
#include <ostream>

#include "scenarios.h"

namespace e2e {

struct WaylandProgram {
  const char* name;
  const char* path;
  const char* title;
  void (*play)(WindowUser& user, std::chrono::milliseconds patience);
};

inline void PrintTo(const WaylandProgram& p, std::ostream* os) { *os << p.name; }

inline const WaylandProgram kWaylandPrograms[] = {{"Tumbrik", TUMBRIK, "Form1", PlayTumbrik},
                                                  {"Lorvane_1", LORVANE, "MainForm", PlayLorvane}};

}  // namespace e2e
