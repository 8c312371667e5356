// The desktop programs under valgrind's memcheck through a scripted session each: no invalid
// read or write, no use of uninitialised memory, and no block definitely lost. What FLTK, Xlib
// and fontconfig keep for the life of the process is reachable, not lost; valgrind.supp names
// the few exceptions, each with its reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "scenarios.h"
#include "x_session.h"

namespace e2e {
namespace {

class UnderMemcheck : public ::testing::TestWithParam<Subject> {};

TEST_P(UnderMemcheck, NoInvalidAccessAndNothingDefinitelyLost) {
  const Subject& s = GetParam();
  TempDir dir;
  const auto report = dir.Path() / "memcheck.log";
  const auto output = dir.Path() / "output";
  Session session;
  Program program({{"valgrind", "--error-exitcode=1", "--leak-check=full", "--errors-for-leak-kinds=definite",
                    "--show-leak-kinds=definite", "--num-callers=30", "--suppressions=" VALGRIND_SUPPRESSIONS,
                    "--log-file=" + report.string(), s.path},
                   {"DISPLAY=" + session.DisplayName()},
                   output,
                   {}});
  const auto w = session.WaitForWindow(s.play.windowTitle, 120s);
  ASSERT_TRUE(w) << ReadFile(report);
  s.play.run(session, *w, 60s);
  const auto status = program.WaitExit(180s);
  const std::string log = ReadFile(report);
  ASSERT_EQ(status, 0) << log << ReadFile(output);
  EXPECT_THAT(log, ::testing::HasSubstr("ERROR SUMMARY: 0 errors")) << log;
  // The totals, for the record (docs/reliability.md quotes them).
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    for (const char* total : {"definitely lost:", "indirectly lost:", "possibly lost:", "still reachable:",
                              "suppressed:", "ERROR SUMMARY:", "total heap usage:"}) {
      if (line.find(total) != std::string::npos) std::cout << line << "\n";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, UnderMemcheck, ::testing::ValuesIn(EveryProgram(TUMBRIK, LORVANE, ERROR_REPORT)),
                         NameOfPlay());

}  // namespace
}  // namespace e2e
