/*
 * Plays a conformance case against a running program through the desktop interface and checks what
 * the program prints. The lines printed before the first step give the control places that
 * pointing steps look up by name, and their number starts a cursor into the output. Input steps
 * only send input; an expect step waits for new lines, compares what came after the cursor with
 * its arguments and moves the cursor on. The exit step uses the same cursor, so lines that no
 * expect step has taken make it fail.
 */
#include "conformance_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "process.h"

namespace e2e {

namespace {

std::string KeySym(const std::string& key) {
  if (key == "Enter") return "Return";
  if (key == "Space") return "space";
  return key;
}

// The table's key ("Shift+Tab") as key symbols to hold together ("Shift_L+Tab").
std::string Chord(const std::string& name) {
  const conformance::KeyName k = conformance::ReadKey(name);
  return std::string(k.shift ? "Shift_L+" : "") + (k.alt ? "Alt_L+" : "") + KeySym(k.key);
}

}  // namespace

std::vector<std::string> ProgramLines(const std::filesystem::path& output) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(output));
  for (std::string line; std::getline(in, line);) {
    if (line.find(": ") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

void PlayConformanceCase(const conformance::Case& c, ConformanceDesktop& desktop, const std::filesystem::path& output) {
  using namespace std::chrono_literals;
  const std::vector<std::string> printedAtStart = ProgramLines(output);
  const conformance::Output start = conformance::SplitOutput(printedAtStart);
  ASSERT_FALSE(start.controls.empty()) << ReadFile(output);
  ASSERT_TRUE(start.lines.empty()) << start.lines.front();
  // With 3 lines at the start, an expect step of 2 arguments waits for 5 lines, compares the last
  // two and sets seen to 5.
  std::size_t seen = printedAtStart.size();

  const auto at = [&](const std::string& name) {
    const auto it = start.controls.find(name);
    if (it == start.controls.end()) throw std::runtime_error("no control " + name);
    desktop.PointAt(it->second.CentreX(), it->second.CentreY());
  };
  for (const conformance::Step& step : c.steps) {
    SCOPED_TRACE("cases.txt line " + std::to_string(step.line));
    const std::string& op = step.op;
    if (op == "click") {
      at(step.args[0]);
      desktop.Click();
    } else if (op == "press") {
      at(step.args[0]);
      desktop.Press();
    } else if (op == "release") {
      desktop.Release();
    } else if (op == "move") {
      at(step.args[0]);
    } else if (op == "moveto") {
      desktop.PointAt(std::stoi(step.args[0]), std::stoi(step.args[1]));
    } else if (op == "key") {
      desktop.Type(Chord(step.args[0]));
    } else if (op == "down") {
      desktop.KeyDown(KeySym(conformance::ReadKey(step.args[0]).key));
    } else if (op == "up") {
      desktop.KeyUp(KeySym(conformance::ReadKey(step.args[0]).key));
    } else if (op == "wait") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.args[0])));
    } else if (op == "closebox") {
      desktop.CloseBox();
    } else if (op == "box") {
      desktop.DismissMessageBox();
      // The whole file is searched here, since ProgramLines drops lines that hold ": ".
      EXPECT_NE(ReadFile(output).find(std::string("conformance: ") + "thrown by a handler on purpose"),
                std::string::npos);
    } else if (op == "expect") {
      // Input has been handled once the lines expected are there and no more come.
      WaitUntil([&] { return ProgramLines(output).size() >= seen + step.args.size(); }, 5s);
      // The wait above ends as soon as enough lines are there; this pause gives surplus lines time
      // to arrive and fail the comparison. For an expect step without arguments the wait ends at
      // once, so the pause is what shows that nothing was printed.
      std::this_thread::sleep_for(400ms);
      const std::vector<std::string> all = ProgramLines(output);
      const std::vector<std::string> now(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())),
                                         all.end());
      EXPECT_EQ(now, step.args);
      seen = all.size();
    } else if (op == "exit") {
      const auto code = desktop.WaitExit(10s);
      ASSERT_TRUE(code) << "the program goes on";
      EXPECT_EQ(*code, std::stoi(step.args[0]));
      EXPECT_EQ(ProgramLines(output).size(), seen) << "printed after the end";
    }
  }
}

}  // namespace e2e
