// The conformance table on Wayland: the conformance program as a native client of a headless
// sway, driven through the compositor's virtual pointer and keyboard as a user would, case for
// case as on every other backend.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "cases.h"
#include "desktop.h"

namespace e2e {
namespace {

using conformance::Case;

class WaylandConformance : public WaylandDesktop, public ::testing::WithParamInterface<Case> {};

// The program's own lines: what it wrote to stderr (its error reports, "conformance: ...") and
// anything the libraries say are left out; a line of the program never holds ": ".
std::vector<std::string> ProgramLines(const std::filesystem::path& output) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(output));
  for (std::string line; std::getline(in, line);) {
    if (line.find(": ") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::string KeySym(const std::string& key) {
  if (key == "Enter") return "Return";
  if (key == "Space") return "space";
  return key;
}

// The table's key ("Shift+Tab") as key symbols to hold together.
std::string Chord(const std::string& name) {
  const conformance::KeyName k = conformance::ReadKey(name);
  return std::string(k.shift ? "Shift_L+" : "") + (k.alt ? "Alt_L+" : "") + KeySym(k.key);
}

TEST_P(WaylandConformance, Case) {
  const Case& c = GetParam();
  Start(CONFORMANCE, "Conformance");
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(user_->Focus());
  const std::filesystem::path output = Output();
  const std::vector<std::string> printedAtStart = ProgramLines(output);
  const conformance::Output start = conformance::SplitOutput(printedAtStart);
  ASSERT_FALSE(start.controls.empty()) << ReadFile(output);
  ASSERT_TRUE(start.lines.empty()) << start.lines.front();
  std::size_t seen = printedAtStart.size();
  // Once sway has placed the window, it stays where it is.
  Rect client;
  ASSERT_TRUE(WaitUntil([&] {
    const Rect was = client;
    client = user_->Client();
    return client == was;
  }));

  const auto at = [&](const std::string& name) {
    const auto it = start.controls.find(name);
    if (it == start.controls.end()) throw std::runtime_error("no control " + name);
    user_->PointAt(it->second.CentreX(), it->second.CentreY());
  };
  for (const conformance::Step& step : c.steps) {
    SCOPED_TRACE("cases.txt line " + std::to_string(step.line));
    const std::string& op = step.op;
    if (op == "click") {
      at(step.args[0]);
      input_->Click();
    } else if (op == "press") {
      at(step.args[0]);
      input_->Press();
    } else if (op == "release") {
      input_->Release();
    } else if (op == "move") {
      at(step.args[0]);
    } else if (op == "moveto") {
      user_->PointAt(std::stoi(step.args[0]), std::stoi(step.args[1]));
    } else if (op == "key") {
      input_->Type(Chord(step.args[0]));
    } else if (op == "down") {
      input_->KeyDown(KeySym(conformance::ReadKey(step.args[0]).key));
    } else if (op == "up") {
      input_->KeyUp(KeySym(conformance::ReadKey(step.args[0]).key));
    } else if (op == "wait") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.args[0])));
    } else if (op == "closebox") {
      // What sway's close request is: there is no close box of the program's own under sway's
      // title bar.
      session_->Message("command", "[con_id=" + std::to_string(user_->Window().id) + "] kill");
    } else if (op == "box") {
      // The message box carries the program's name as its title and closes on Enter.
      const auto box = session_->WaitForWindow("conformance", 5s);
      ASSERT_TRUE(box) << "no message box";
      WaylandWindowUser boxUser(*session_, *input_, *box);
      ASSERT_TRUE(boxUser.Focus());
      input_->Type("Return");
      EXPECT_TRUE(WaitUntil([&] { return !session_->Find(box->id); }, 5s));
      EXPECT_NE(ReadFile(output).find(std::string("conformance: ") + "thrown by a handler on purpose"),
                std::string::npos);
    } else if (op == "expect") {
      // Input has been handled once the lines expected are there and no more come.
      WaitUntil([&] { return ProgramLines(output).size() >= seen + step.args.size(); }, 5s);
      std::this_thread::sleep_for(400ms);
      const std::vector<std::string> all = ProgramLines(output);
      const std::vector<std::string> now(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())),
                                         all.end());
      EXPECT_EQ(now, step.args);
      seen = all.size();
    } else if (op == "exit") {
      const auto code = program_->WaitExit(10s);
      ASSERT_TRUE(code) << "the program goes on";
      EXPECT_EQ(*code, std::stoi(step.args[0]));
      EXPECT_EQ(ProgramLines(output).size(), seen) << "printed after the end";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WaylandConformance,
                         testing::ValuesIn(conformance::CasesFor(CONFORMANCE_CASES, "wayland")),
                         [](const auto& p) { return conformance::TestName(p.param); });

}  // namespace
}  // namespace e2e
