// What ends the programs on Wayland from outside, and what they say: the compositor killed
// under them, SIGTERM and SIGINT, no compositor to start on; and the places sway gives their
// windows on a small output.
#include <gtest/gtest.h>
#include <signal.h>

#include "desktop.h"
#include "programs.h"

namespace e2e {
namespace {

class Faults : public WaylandDesktop, public ::testing::WithParamInterface<WaylandProgram> {
 protected:
  // One line that names the program, and nothing else.
  void ExpectOneLine() {
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << ReadFile(Output());
    EXPECT_EQ(lines[0].rfind(std::string(GetParam().name) + ": ", 0), 0u) << lines[0];
  }
};

TEST_P(Faults, TheCompositorKilledEndsItWithOneLineAndExitOne) {
  Start(GetParam().path, GetParam().title);
  if (IsSkipped() || HasFatalFailure()) return;
  session_->KillCompositor();
  const std::optional<int> code = program_->WaitExit();
  ASSERT_TRUE(code) << "the program outlived its compositor";
  EXPECT_EQ(*code, 1);
  ExpectOneLine();
}

TEST_P(Faults, SigtermAndSigintCloseItWith128PlusTheSignal) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    Start(GetParam().path, GetParam().title);
    if (IsSkipped() || HasFatalFailure()) return;
    program_->Signal(signal);
    EXPECT_EQ(program_->WaitExit(), 128 + signal);
    EXPECT_EQ(program_->TermSignal(), 0) << "killed by the signal instead of closing";
    EXPECT_EQ(ReadFile(Output()), "");
    EXPECT_TRUE(WaitUntil([&] { return session_->Windows().empty(); })) << "its window stayed";
    TearDown();
    std::filesystem::remove(Output());
  }
}

// No compositor where WAYLAND_DISPLAY points and no X display: one line, exit 1, whether the
// program is left to choose its desktop or told to use Wayland.
TEST_P(Faults, NoCompositorGivesOneLineAndExitOne) {
  StartDesktop();
  if (IsSkipped()) return;
  for (const std::vector<std::string>& env :
       {std::vector<std::string>{"WAYLAND_DISPLAY=wayland-none"},
        std::vector<std::string>{"WAYLAND_DISPLAY=wayland-none", "FORMS_BACKEND=wayland"},
        std::vector<std::string>{"WAYLAND_DISPLAY", "FORMS_BACKEND=wayland"}}) {
    SCOPED_TRACE(env.size() == 1 ? "left to choose" : env[0] + " " + env[1]);
    std::filesystem::remove(Output());
    Program program(session_->LaunchOf(GetParam().path, {}, env, Output()));
    EXPECT_EQ(program.WaitExit(), 1);
    ExpectOneLine();
  }
  EXPECT_TRUE(session_->Windows().empty());
}

INSTANTIATE_TEST_SUITE_P(Programs, Faults, ::testing::ValuesIn(kWaylandPrograms),
                         [](const auto& p) { return std::string(p.param.name) == "Tumbrik" ? "Tumbrik" : "Lorvane"; });

// A small output (640 x 480 pixels): at scale 1 both windows open whole, inside it, frame and
// all; at scale 2 (320 x 240 logical pixels) Tumbrik's keeps its size and Lorvane_1's is sized to
// the output, their client areas in view. (There the frame may lie past the output: sway centres
// a floating window by its client area, and a client does not know the size of sway's frame,
// nor does sway 1.7 tell the bounds it would have a window keep to.)
struct SmallOutput {
  const char* name;
  int scale;
  WaylandProgram program;
  int clientWidth, clientHeight;  // 0: the output's size
  bool frameInView;
};

void PrintTo(const SmallOutput& s, std::ostream* os) { *os << s.name; }

class OnASmallOutput : public WaylandDesktop, public ::testing::WithParamInterface<SmallOutput> {};

TEST_P(OnASmallOutput, TheWindowIsInView) {
  const SmallOutput& c = GetParam();
  Start(c.program.path, c.program.title, {.width = 640, .height = 480, .scale = c.scale});
  if (IsSkipped() || HasFatalFailure()) return;
  const Rect output = session_->OutputRect();
  ASSERT_EQ(output, (Rect{0, 0, 640 / c.scale, 480 / c.scale}));
  const bool fitted = c.clientWidth == 0;
  const int w = fitted ? output.w : c.clientWidth, h = fitted ? output.h : c.clientHeight;
  Rect outer, content;
  // sway may give the window its place and size a frame after it shows.
  const bool inView = WaitUntil([&] {
    const WaylandWindow now = *session_->Find(user_->Window().id);
    const Rect r = c.frameInView ? now.outer : now.content;
    outer = now.outer;
    content = now.content;
    return content.w == w && content.h == h && r.x >= 0 && r.y >= 0 && r.x + r.w <= output.w &&
           r.y + r.h <= output.h;
  });
  EXPECT_TRUE(inView) << "client area " << ToString(content) << ", framed " << ToString(outer) << ", on "
                      << ToString(output);
  // What is drawn fills the client area sway shows.
  const Picture p = user_->Look();
  EXPECT_EQ(p.Area().w, content.w);
  EXPECT_GT(p.Dominant().second, p.Area().w * p.Area().h / 2) << "the window is not drawn";
  EXPECT_TRUE(program_->Running());
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OnASmallOutput,
    ::testing::Values(SmallOutput{"TumbrikAtScale1", 1, kWaylandPrograms[0], 300, 200, true},
                      SmallOutput{"LorvaneAtScale1", 1, kWaylandPrograms[1], 550, 352, true},
                      SmallOutput{"TumbrikAtScale2", 2, kWaylandPrograms[0], 300, 200, false},
                      SmallOutput{"LorvaneAtScale2", 2, kWaylandPrograms[1], 0, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
