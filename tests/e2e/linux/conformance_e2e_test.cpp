// The conformance table on the Linux desktop: the conformance program on a private X server
// with a window manager, driven through XTest as a user would, case for case as on every other
// backend.
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "cases.h"
#include "x_session.h"

namespace e2e {
namespace {

using conformance::Case;

class LinuxConformance : public testing::TestWithParam<Case> {};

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

// The table's key ("Shift+Tab") as X key symbols to hold together ("Shift_L+Tab").
std::string Chord(const std::string& name) {
  const conformance::KeyName k = conformance::ReadKey(name);
  return std::string(k.shift ? "Shift_L+" : "") + (k.alt ? "Alt_L+" : "") + KeySym(k.key);
}

TEST_P(LinuxConformance, Case) {
  const Case& c = GetParam();
  Session session;
  TempDir dir;
  const std::filesystem::path output = dir.Path() / "output";
  Program program(Launch{{CONFORMANCE}, {"DISPLAY=" + session.DisplayName()}, output, {}, false});
  const auto window = session.WaitForWindow("Conformance");
  ASSERT_TRUE(window);
  ASSERT_TRUE(session.Focus(*window));
  const std::vector<std::string> printedAtStart = ProgramLines(output);
  const conformance::Output start = conformance::SplitOutput(printedAtStart);
  ASSERT_FALSE(start.controls.empty());
  ASSERT_TRUE(start.lines.empty()) << start.lines.front();
  std::size_t seen = printedAtStart.size();
  // Once the window manager has framed the window, it stays where it is.
  Rect client;
  ASSERT_TRUE(WaitUntil([&] {
    const Rect was = client;
    client = session.ClientRect(*window);
    return session.FrameExtents(*window) && client == was;
  }));

  const auto pointAt = [&](int x, int y) { session.MovePointer(client.x + x, client.y + y); };
  // As a hand clicks: the button held a moment. Pressed and released at once, a click can be
  // lost between the window manager's grab and FLTK.
  const auto click = [&] {
    session.Press();
    std::this_thread::sleep_for(30ms);
    session.Release();
  };
  const auto at = [&](const std::string& name) {
    const auto it = start.controls.find(name);
    if (it == start.controls.end()) throw std::runtime_error("no control " + name);
    pointAt(it->second.CentreX(), it->second.CentreY());
  };
  // The user clicks into the window first, where no button is: a window manager that focuses
  // windows by click holds the pointer during its first click into a window, and may keep the
  // release of a click sent faster than any hand clicks.
  pointAt(client.w - 3, client.h - 3);
  click();
  std::this_thread::sleep_for(200ms);
  for (const conformance::Step& step : c.steps) {
    SCOPED_TRACE("cases.txt line " + std::to_string(step.line));
    const std::string& op = step.op;
    if (op == "click") {
      at(step.args[0]);
      click();
    } else if (op == "press") {
      at(step.args[0]);
      session.Press();
    } else if (op == "release") {
      session.Release();
    } else if (op == "move") {
      at(step.args[0]);
    } else if (op == "moveto") {
      pointAt(std::stoi(step.args[0]), std::stoi(step.args[1]));
    } else if (op == "key") {
      session.Type(Chord(step.args[0]));
    } else if (op == "down") {
      session.KeyDown(KeySym(conformance::ReadKey(step.args[0]).key));
    } else if (op == "up") {
      session.KeyUp(KeySym(conformance::ReadKey(step.args[0]).key));
    } else if (op == "wait") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.args[0])));
    } else if (op == "closebox") {
      session.CloseBox(*window);
    } else if (op == "box") {
      // The message box carries the program's name as its title and closes on Enter.
      const auto box = session.WaitForWindow("conformance", 5s);
      ASSERT_TRUE(box) << "no message box";
      ASSERT_TRUE(session.Focus(*box));
      session.Type("Return");
      EXPECT_TRUE(WaitUntil([&] { return !session.Viewable(*box); }, 5s));
      EXPECT_NE(ReadFile(output).find(std::string("conformance: ") + "thrown by a handler on purpose"),
                std::string::npos);
    } else if (op == "expect") {
      // Input has been handled once the lines expected are there and no more come.
      WaitUntil([&] { return ProgramLines(output).size() >= seen + step.args.size(); }, 5s);
      std::this_thread::sleep_for(400ms);
      const std::vector<std::string> all = ProgramLines(output);
      const std::vector<std::string> now(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
      EXPECT_EQ(now, step.args);
      seen = all.size();
    } else if (op == "exit") {
      const auto code = program.WaitExit(10s);
      ASSERT_TRUE(code) << "the program goes on";
      EXPECT_EQ(*code, std::stoi(step.args[0]));
      EXPECT_EQ(ProgramLines(output).size(), seen) << "printed after the end";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LinuxConformance, testing::ValuesIn(conformance::CasesFor(CONFORMANCE_CASES, "linux")),
                         [](const auto& p) { return conformance::TestName(p.param); });

}  // namespace
}  // namespace e2e
