/*
 * Turns the text of the conformance table into cases with their steps, and parses the two small
 * formats a driver needs besides: the program's printed lines and the names of keys. CasesFor
 * reads the whole table before it drops the cases a backend skips, so a mistake in a skipped case
 * is still reported.
 */
#include "cases.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace conformance {

namespace {

// How many arguments each operation takes; -1: any number.
const std::map<std::string, int> kArity = {
    {"click", 1}, {"press", 1}, {"release", 0}, {"move", 1},    {"moveto", 2}, {"key", 1},  {"down", 1},
    {"up", 1},    {"wait", 1},  {"closebox", 0}, {"box", 0},    {"expect", -1}, {"exit", 1},
};

}  // namespace

bool Case::RunsOn(const std::string& backend) const {
  return std::find(except.begin(), except.end(), backend) == except.end();
}

std::vector<Case> ReadCases(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<Case> cases;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // Without a '#', find gives npos and substr keeps the whole line. Blank and comment lines are
    // skipped but still counted, so the reported numbers match the file.
    text = text.substr(0, text.find('#'));
    std::istringstream words(text);
    std::string op;
    if (!(words >> op)) continue;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    const std::string where = path + ":" + std::to_string(line) + ": ";
    if (op == "case") {
      if (args.empty() || (args.size() > 1 && args[1] != "except"))
        throw std::runtime_error(where + "expected: case NAME [except BACKEND...]");
      Case c{args[0], {}, {}, line};
      // More than one argument means that args[1] is "except", so begin() + 2 is at most the end;
      // "except" with no names gives an empty list.
      if (args.size() > 1) c.except.assign(args.begin() + 2, args.end());
      cases.push_back(std::move(c));
      continue;
    }
    const auto arity = kArity.find(op);
    if (arity == kArity.end()) throw std::runtime_error(where + "unknown operation " + op);
    if (arity->second >= 0 && static_cast<int>(args.size()) != arity->second)
      throw std::runtime_error(where + op + " takes " + std::to_string(arity->second) + " argument(s)");
    // A step belongs to the latest case line, so there must be one before back() is used.
    if (cases.empty()) throw std::runtime_error(where + op + " before the first case");
    cases.back().steps.push_back({op, args, line});
  }
  return cases;
}

std::vector<Case> CasesFor(const std::string& path, const std::string& backend) {
  std::vector<Case> cases = ReadCases(path);
  std::erase_if(cases, [&](const Case& c) { return !c.RunsOn(backend); });
  return cases;
}

std::string TestName(const Case& c) {
  std::string name = c.name;
  // A gtest parameter name may hold only letters, digits and underscores. Names that differ only
  // in '-' and '_' would collide.
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

Output SplitOutput(const std::vector<std::string>& printed) {
  Output out;
  for (const std::string& line : printed) {
    std::istringstream words(line);
    std::string first, name;
    Rect r;
    // All four numbers must parse: "control A 10 20" stays an ordinary line. A control printed
    // twice keeps its last rectangle.
    if (words >> first && first == "control" && words >> name >> r.left >> r.top >> r.width >> r.height)
      out.controls[name] = r;
    else
      out.lines.push_back(line);
  }
  return out;
}

KeyName ReadKey(const std::string& name) {
  KeyName k;
  std::string rest = name;
  // Prefixes are taken off in whatever order they come: "Shift+Alt+F4" sets both flags and leaves
  // "F4".
  for (;;) {
    if (rest.rfind("Shift+", 0) == 0) {
      k.shift = true;
      rest = rest.substr(6);
    } else if (rest.rfind("Alt+", 0) == 0) {
      k.alt = true;
      rest = rest.substr(4);
    } else {
      break;
    }
  }
  if (rest != "Tab" && rest != "Enter" && rest != "Space" && rest != "F4") throw std::runtime_error("unknown key " + name);
  k.key = rest;
  return k;
}

}  // namespace conformance
