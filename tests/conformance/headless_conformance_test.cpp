// The conformance table on the headless backend, in process: the double must behave as the real
// desktops do, never better, so it runs the same cases they run.
#include <gtest/gtest.h>

#include "cases.h"
#include "headless/headless.h"
#include "programs/conformance.h"

using namespace forms;
using headless::Desktop;

namespace {

// Shared by all cases, because Collect is a plain function and can capture nothing; each case
// clears it before it starts.
std::vector<std::string> printed;
void Collect(const std::string& line) { printed.push_back(line); }

class HeadlessConformance : public testing::TestWithParam<conformance::Case> {};

// Shift is not looked at here: it travels separately in the shift state. F4 is known only together
// with Alt.
Key KeyOf(const conformance::KeyName& k) {
  if (k.key == "Tab") return Key::Tab;
  if (k.key == "Enter") return Key::Enter;
  if (k.key == "Space") return Key::Space;
  if (k.key == "F4" && k.alt) return Key::AltF4;
  throw std::runtime_error("no such key in the layer: " + k.key);
}

// Plays one case: Start runs the program, the user function performs the steps while it runs, and
// the exit code is compared once Start has returned. The locals the function captures by reference
// outlive that call.
TEST_P(HeadlessConformance, Case) {
  const conformance::Case& c = GetParam();
  printed.clear();
  ConformanceOutput = Collect;
  Desktop desk;
  std::size_t seen = 0;    // lines of the program already compared
  std::size_t errors = 0;  // message boxes already closed
  // Stays -1 when the case has no exit step; the exit code is then not checked.
  int expectedExit = -1;
  desk.SetUser([&](Desktop& d) {
    TConformance& form = *Conformance;
    // The controls' places come from what the program printed before the first step and are not
    // updated later. Those lines count as seen, so the first expect does not meet them.
    const conformance::Output start = conformance::SplitOutput(printed);
    seen = printed.size();
    int pointerX = -1, pointerY = -1;
    std::vector<Key> held;
    // Leaves the pointer at the control's centre, where a later release, which names no control,
    // lets go. Left 10 and width 75 give x = 10 + 37 = 47.
    const auto at = [&](const std::string& name) {
      const auto it = start.controls.find(name);
      if (it == start.controls.end()) throw std::runtime_error("no control " + name);
      pointerX = it->second.CentreX();
      pointerY = it->second.CentreY();
    };
    for (const conformance::Step& step : c.steps) {
      SCOPED_TRACE("cases.txt line " + std::to_string(step.line));
      const std::string& op = step.op;
      if (op == "click") {
        at(step.args[0]);
        d.Click(form, pointerX, pointerY);
      } else if (op == "press") {
        at(step.args[0]);
        d.PressPointer(form, pointerX, pointerY);
      } else if (op == "release") {
        d.ReleasePointer(form, pointerX, pointerY);
      } else if (op == "move") {
        at(step.args[0]);
        d.MoveMouse(form, pointerX, pointerY);
      } else if (op == "moveto") {
        pointerX = std::stoi(step.args[0]);
        pointerY = std::stoi(step.args[1]);
        d.MoveMouse(form, pointerX, pointerY);
      } else if (op == "key" || op == "down" || op == "up") {
        const conformance::KeyName k = conformance::ReadKey(step.args[0]);
        const TShiftState shift = (k.shift ? TShiftState{ssShift} : 0) | (k.alt ? TShiftState{ssAlt} : 0);
        if (op == "key") {
          d.PressKey(form, KeyOf(k), shift);
        } else if (op == "down") {
          d.KeyDown(form, KeyOf(k), shift);
          held.push_back(KeyOf(k));
        } else {
          d.KeyUp(form, KeyOf(k), shift);
          std::erase(held, KeyOf(k));
        }
      } else if (op == "wait") {
        // A key held down repeats, as the desktop's auto-repeat does.
        const int ms = std::stoi(step.args[0]);
        // Time advances in whole steps of 40 ms, and the repeat delay counts from the start of
        // this wait. A wait of 700 makes 18 steps, 720 ms in all; only the last, at t = 680, is
        // past 660 and repeats the held keys once.
        for (int t = 0; t < ms; t += conformance::kRepeatIntervalMs) {
          d.Advance(conformance::kRepeatIntervalMs);
          if (t >= conformance::kRepeatDelayMs) {
            for (Key k : held) d.KeyDown(form, k);
          }
        }
      } else if (op == "closebox") {
        d.CloseBox(form);
      } else if (op == "box") {
        // ASSERT leaves the user function at once, so back() is not reached when the list is
        // empty.
        ASSERT_EQ(d.ShownErrors().size(), errors + 1) << "no message box";
        EXPECT_EQ(d.ShownErrors().back().second, kConformanceError);
        ++errors;
      } else if (op == "expect") {
        // Only lines printed since the last comparison count. An expect without arguments
        // therefore asserts that nothing was printed.
        const std::vector<std::string> now(printed.begin() + static_cast<std::ptrdiff_t>(seen), printed.end());
        EXPECT_EQ(now, step.args);
        seen = printed.size();
      } else if (op == "exit") {
        // Termination is checked here, while the user function still runs; the code itself is
        // known only after Start returns.
        EXPECT_TRUE(Application->Terminated()) << "the program goes on";
        expectedExit = std::stoi(step.args[0]);
      }
    }
    EXPECT_EQ(d.ShownErrors().size(), errors) << "a message box nobody expected";
  });
  const int code = Start(desk, "conformance", ProgramMain);
  if (expectedExit >= 0) {
    EXPECT_EQ(code, expectedExit);
    // The message is built only on failure. As printed only grows after seen is taken, it then has
    // a last line to show.
    EXPECT_EQ(printed.size(), seen) << "printed after the end: " << printed.back();
  }
  ConformanceOutput = nullptr;
}

// The table is read when the tests are registered, before the first one runs, and each case
// becomes a test of its own.
INSTANTIATE_TEST_SUITE_P(Table, HeadlessConformance, testing::ValuesIn(conformance::CasesFor(CONFORMANCE_CASES, "headless")),
                         [](const auto& p) { return conformance::TestName(p.param); });

}  // namespace
