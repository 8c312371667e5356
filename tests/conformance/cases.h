// The conformance table (cases.txt) as data, for the drivers written in C++: the headless one
// in process and the Linux desktop's on Xvfb.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace conformance {

struct Step {
  std::string op;                 // click, press, release, move, moveto, key, down, up, wait, ...
  std::vector<std::string> args;  // as written
  int line = 0;
};

struct Case {
  std::string name;
  std::vector<std::string> except;  // backends that skip it
  std::vector<Step> steps;
  int line = 0;
  bool RunsOn(const std::string& backend) const;
  // gtest names a case of a table by this.
  friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

// Reads the table; throws std::runtime_error naming the line of an operation it does not know
// or one with the wrong number of arguments.
std::vector<Case> ReadCases(const std::string& path);
// The cases a backend runs.
std::vector<Case> CasesFor(const std::string& path, const std::string& backend);
// A case's name as a test's name ("space-held" gives "space_held").
std::string TestName(const Case& c);

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  int CentreX() const { return left + width / 2; }
  int CentreY() const { return top + height / 2; }
};

// The program's lines split into where its controls are ("control NAME L T W H") and the rest,
// in order.
struct Output {
  std::map<std::string, Rect> controls;
  std::vector<std::string> lines;
};
Output SplitOutput(const std::vector<std::string>& printed);

// A key as the table names it: the key and whether Shift or Alt is held with it.
struct KeyName {
  std::string key;  // Tab, Enter, Space or F4
  bool shift = false, alt = false;
};
KeyName ReadKey(const std::string& name);

// How long a desktop waits before a held key repeats, and between repeats (X's defaults).
inline constexpr int kRepeatDelayMs = 660;
inline constexpr int kRepeatIntervalMs = 40;

}  // namespace conformance
