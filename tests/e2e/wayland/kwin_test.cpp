// The backend's paths that sway and weston do not take, on a headless KWin: a fractional scale
// (wp_fractional_scale_v1 with wp_viewporter), the compositor's size bounds (xdg-shell 4), and
// the backend's own title bar pressed (KWin with no decoration plugin asks the client to
// decorate itself). KWin gives no pictures here (its screenshots need OpenGL), so what the
// program hands KWin is read from the program's protocol log (WAYLAND_DEBUG=1) and its buffers
// from its memory, and where its window stands from where the pointer enters it.
#include <gtest/gtest.h>

#include <algorithm>

// The backend's rules first: X11's headers (through scenarios.h) define None.
#include "wayland/density.h"
#include "wayland/title_bar.h"

#include "core/caption.h"
#include "core/types.h"
#include "program_buffers.h"
#include "protocol_log.h"
#include "scenarios.h"
#include "wayland_input.h"
#include "wayland_session.h"

namespace e2e {
namespace {

using forms::wayland::FramePart;
using forms::wayland::TitleBar;
using forms::wayland::ToBuffer;

struct Subject {
  const char* name;
  const char* path;
  forms::TFormBorderStyle style;
  int clientWidth, clientHeight;  // at 96 PPI: Lorvane_1's 120-PPI layout rescaled
  Rect button;  // one that stays put, in the client area
};
void PrintTo(const Subject& s, std::ostream* os) { *os << s.name; }

const Subject kTumbrik{"Tumbrik", TUMBRIK, forms::bsSingle, 300, 200, kTumbrikExitButton};
const Subject kLorvane{"Lorvane_1", LORVANE, forms::bsSizeable, 550, 352, {198, 115, 60, 20}};

// A logical rectangle in buffer pixels at that scale, from the buffer pixels of both its edges.
Rect InBuffer(const Rect& r, int scale) {
  const int x = ToBuffer(r.x, scale), y = ToBuffer(r.y, scale);
  return {x, y, ToBuffer(r.x + r.w, scale) - x, ToBuffer(r.y + r.h, scale) - y};
}

// Whether every pixel of the rectangle has one colour.
bool Uniform(const Picture& p, const Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (!(p.At(x, y) == p.At(r.x, r.y))) return false;
    }
  }
  return true;
}

TitleBar BarOf(const Subject& s) { return {.style = s.style, .icons = forms::biSystemMenu | forms::biMinimize | forms::biMaximize}; }

class KWinDesktop : public ::testing::Test {
 protected:
  // KWin at `scale` (120ths) on an output of width x height logical pixels, and the program on it.
  void Start(const Subject& subject, int width, int height, int scale = 120) {
    try {
      session_ = std::make_unique<WaylandSession>(WaylandOptions{
          .width = width * scale / 120, .height = height * scale / 120, .kwin = true, .kwinScale = scale});
    } catch (const WaylandUnavailable& e) {
      GTEST_SKIP() << "no KWin to test on: " << e.what();
    }
    subject_ = subject;
    program_ = std::make_unique<Program>(session_->LaunchOf(subject.path, {}, {"WAYLAND_DEBUG=1"}, Output()));
    ASSERT_TRUE(WaitUntil([&] { return Geometry() || !program_->Running(); }) && Geometry())
        << "the window was never drawn; the program said: " << ReadFile(Output());
  }

  std::filesystem::path Output() const { return output_.Path() / "output"; }
  ProtocolLog Log() const { return ProtocolLog(ReadFile(Output())); }

  // The window's geometry as last set (the backend's frame included): its outer size.
  std::optional<std::pair<int, int>> Geometry() const {
    const auto g = Log().Last("set_window_geometry", true);
    if (!g) return std::nullopt;
    return std::pair{g->Int(2), g->Int(3)};
  }
  // Waits for the window to take that outer size.
  bool Takes(std::pair<int, int> size) {
    return WaitUntil([&] { return Geometry() == size; });
  }
  std::pair<int, int> Outer(int clientWidth, int clientHeight) const {
    const forms::FrameExtents f = BarOf(subject_).Extents();
    return {clientWidth + static_cast<int>(f.left + f.right), clientHeight + static_cast<int>(f.top + f.bottom)};
  }

  // Where the window's top-left corner stands on the desktop: the pointer put at (x, y), on the
  // window, and where the program hears it is. It comes from one pixel to the left, so that the
  // position heard is told by the step, not taken from an enter still on its way (the one that
  // came with the pointer itself, say). A program that has only just been given its pointer
  // (KWin's seat has one once the input driver's device is there) may hear the step after it
  // has happened: then the step is taken again.
  std::optional<std::pair<int, int>> OriginFrom(int x, int y) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      const std::size_t from = Log().Messages().size();
      input_->MovePointer(x - 1, y);
      input_->MovePointer(x, y);
      std::optional<std::pair<double, double>> at;
      WaitUntil(
          [&] {
            const ProtocolLog log = Log();
            const auto trail = log.PointerTrail(log.WindowSurface(), from);
            const std::size_t n = trail.size();
            if (n >= 2 && trail[n - 1].first - trail[n - 2].first == 1 && trail[n - 1].second == trail[n - 2].second)
              at = trail.back();
            return at.has_value();
          },
          2s);
      if (at) return std::pair{x - static_cast<int>(at->first), y - static_cast<int>(at->second)};
    }
    return std::nullopt;
  }

  // The middle of a border icon on the desktop, for a window of that outer width at `origin`.
  std::pair<int, int> IconAt(FramePart icon, std::pair<int, int> origin, int width) const {
    const forms::TRect box = BarOf(subject_).IconBox(icon, width);
    return {origin.first + static_cast<int>(box.Left + box.Width / 2), origin.second + static_cast<int>(box.Top + box.Height / 2)};
  }

  void TearDown() override {
    input_.reset();
    program_.reset();
    session_.reset();
  }

  TempDir output_;
  Subject subject_ = kTumbrik;
  std::unique_ptr<WaylandSession> session_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<WaylandInput> input_;
};

// At 1.5x each window's buffer has the output's own pixels (its outer size at 1.5, rounded as
// the fractional-scale protocol says), its viewport shows it at the logical size, and no integer
// buffer scale is set; Lorvane_1's 120-PPI layout is rescaled to 96 first.
class KWinFractional : public KWinDesktop, public ::testing::WithParamInterface<Subject> {};

TEST_P(KWinFractional, BufferAtTheOutputsPixelsShownAtTheLogicalSize) {
  const Subject& s = GetParam();
  Start(s, 1024, 768, 180);
  if (IsSkipped() || HasFatalFailure()) return;
  const auto outer = Outer(s.clientWidth, s.clientHeight);
  ASSERT_TRUE(Takes(outer)) << "outer size " << Geometry()->first << " x " << Geometry()->second;
  const ProtocolLog log = Log();
  const auto preferred = log.Last("preferred_scale", false);
  ASSERT_TRUE(preferred) << "KWin sent no fractional scale";
  EXPECT_EQ(preferred->Int(0), 180);
  // The buffer of the last frame, and the viewport's destination after it.
  const std::vector<ProtocolMessage>& all = log.Messages();
  std::optional<ProtocolMessage> buffer, destination;
  for (const ProtocolMessage& m : all) {
    if (m.sent && m.name == "create_buffer") buffer = m;
    if (m.sent && m.name == "set_destination") destination = m;
  }
  ASSERT_TRUE(buffer && destination);
  EXPECT_EQ(buffer->Int(2), ToBuffer(outer.first, 180));
  EXPECT_EQ(buffer->Int(3), ToBuffer(outer.second, 180));
  EXPECT_EQ(destination->Int(0), outer.first);
  EXPECT_EQ(destination->Int(1), outer.second);
  EXPECT_TRUE(log.All("set_buffer_scale", true).empty()) << "an integer buffer scale beside the viewport";
  // The buttons are drawn on the window's own buffer: every buffer made is the window's size.
  for (const ProtocolMessage& m : log.All("create_buffer", true)) {
    EXPECT_EQ(m.Int(2), buffer->Int(2)) << "a buffer of a button's own";
  }

  // Crisp there: the button's edges on the buffer pixels of its logical edges, and its bevel's
  // lines (one logical pixel each) of whole buffer pixels of the classic colours, no half-tones.
  std::vector<Picture> buffers;
  ASSERT_TRUE(WaitUntil([&] { return !(buffers = ProgramBuffers(program_->Pid(), buffer->Int(2), buffer->Int(3))).empty(); }))
      << "no whole buffer of the window's size in the program's memory";
  // The window as the program drew it, own title bar and all, for a person to look at.
  std::filesystem::create_directories(SCREENSHOT_DIR);
  buffers.front().SavePng(std::string(SCREENSHOT_DIR) + "/kwin_" + s.name + "_scale1.5.png");
  const forms::FrameExtents f = BarOf(s).Extents();
  const Rect at{s.button.x + static_cast<int>(f.left), s.button.y + static_cast<int>(f.top), s.button.w, s.button.h};
  const Rect box = InBuffer(at, 180);
  const std::vector<Color> classic{FaceColor(), ColorOf(forms::clBtnHighlight), ColorOf(forms::clBtnShadow),
                                   ColorOf(forms::cl3DDkShadow), Color{0, 0, 0}};
  for (const Picture& p : buffers) {
    EXPECT_EQ(p.InkBounds(InBuffer({at.x - 3, at.y - 3, at.w + 6, at.h + 6}, 180), FaceColor()), box);
    int off = 0;
    for (int y = box.y; y < box.y + box.h; ++y) {
      for (int x = box.x; x < box.x + box.w; ++x) {
        const bool ring = x < ToBuffer(at.x + 2, 180) || x >= ToBuffer(at.x + at.w - 2, 180) ||
                          y < ToBuffer(at.y + 2, 180) || y >= ToBuffer(at.y + at.h - 2, 180);
        off += ring && std::find(classic.begin(), classic.end(), p.At(x, y)) == classic.end();
      }
    }
    EXPECT_EQ(off, 0) << "half-tones in the button's bevel";
    // Its outer lines, each one colour along the side, corners aside.
    for (const Rect& line : {Rect{at.x + 2, at.y, at.w - 4, 1}, Rect{at.x + 2, at.y + at.h - 1, at.w - 4, 1},
                             Rect{at.x, at.y + 2, 1, at.h - 4}, Rect{at.x + at.w - 1, at.y + 2, 1, at.h - 4}}) {
      EXPECT_TRUE(Uniform(p, InBuffer(line, 180))) << "the line " << ToString(line) << " is blurred";
    }
    // The button has the focus: its dotted rectangle, one output pixel wide, dotted evenly every
    // other output pixel along each side (logical pixels would give dots of one and two). Where
    // two sides meet, each side's own count decides: the corners are left out.
    const Rect dots = InBuffer(Inset(at, static_cast<int>(forms::kDesktopFocusInset)), 180);
    const Color black{0, 0, 0};
    std::string uneven;
    for (int x = dots.x + 1; x < dots.x + dots.w - 1; ++x) {
      const bool dot = (x - dots.x) % 2 == 0;
      for (int y : {dots.y, dots.y + dots.h - 1}) {
        if ((p.At(x, y) == black) != dot) uneven += " " + std::to_string(x) + "," + std::to_string(y);
      }
    }
    for (int y = dots.y + 1; y < dots.y + dots.h - 1; ++y) {
      const bool dot = (y - dots.y) % 2 == 0;
      for (int x : {dots.x, dots.x + dots.w - 1}) {
        if ((p.At(x, y) == black) != dot) uneven += " " + std::to_string(x) + "," + std::to_string(y);
      }
    }
    EXPECT_EQ(uneven, "") << "the focus rectangle's dots are uneven at these output pixels";
  }
  EXPECT_TRUE(program_->Running());
}

INSTANTIATE_TEST_SUITE_P(Programs, KWinFractional, ::testing::Values(kTumbrik, kLorvane),
                         [](const auto& p) { return std::string(p.param.name); });

// On an output smaller than Lorvane_1's window, KWin's bounds (the room its frame leaves, none
// here) size it: the window fits them whole, its frame included.
TEST_F(KWinDesktop, LorvaneFittedInsideTheBoundsOfASmallOutput) {
  Start(kLorvane, 480, 320);
  if (IsSkipped() || HasFatalFailure()) return;
  const auto bounds = Log().Last("configure_bounds", false);
  ASSERT_TRUE(bounds) << "KWin sent no bounds";
  const std::pair<int, int> room{bounds->Int(0), bounds->Int(1)};
  ASSERT_LT(room.first, Outer(550, 352).first) << "an output too large for the test";
  EXPECT_TRUE(Takes(room)) << "outer size " << Geometry()->first << " x " << Geometry()->second << " in bounds "
                           << room.first << " x " << room.second;
  EXPECT_TRUE(program_->Running());
}

// The backend's own title bar, pressed through KWin: the window moved by its caption, closed
// by its close box, maximised and restored by its maximise box.
class KWinTitleBar : public KWinDesktop {
 protected:
  void StartOn(const Subject& subject) {
    Start(subject, 1024, 768);
    if (IsSkipped() || HasFatalFailure()) return;
    input_ = std::make_unique<WaylandInput>(*session_);
    outer_ = Outer(subject.clientWidth, subject.clientHeight);
    ASSERT_TRUE(Takes(outer_));
    // The window opens centred: its caption crosses the desktop's middle line, 10 pixels below
    // the window's top (a button may be in the desktop's middle: a surface of its own).
    const auto origin = OriginFrom(512, 384 - outer_.second / 2 + 10);
    ASSERT_TRUE(origin) << "the pointer is not on the window's caption";
    origin_ = *origin;
  }
  void ClickAt(std::pair<int, int> at) {
    input_->MovePointer(at.first, at.second);
    input_->Click();
  }

  std::pair<int, int> outer_, origin_;
};

TEST_F(KWinTitleBar, CloseBoxEndsTheProgram) {
  StartOn(kTumbrik);
  if (IsSkipped() || HasFatalFailure()) return;
  ClickAt(IconAt(FramePart::Close, origin_, outer_.first));
  EXPECT_EQ(program_->WaitExit(), 0);
}

TEST_F(KWinTitleBar, DraggedByItsCaptionTheWindowMoves) {
  StartOn(kTumbrik);
  if (IsSkipped() || HasFatalFailure()) return;
  const int x = origin_.first + 60, y = origin_.second + 10;  // on the caption
  input_->MovePointer(x, y);
  input_->Press();
  // KWin moves the window from where the pointer is once it has taken the program's request,
  // which the program sends as the button goes down: not before that, and not known from here
  // exactly when. So the pointer first creeps left a pixel at a time, each step a round trip to
  // KWin, by which it has taken the request; only the pixels crept before may be lost.
  ASSERT_TRUE(WaitUntil([&] { return Log().Last("move", true).has_value(); })) << "the press started no move";
  constexpr int kCreep = 5;
  for (int step = 1; step <= kCreep; ++step) input_->MovePointer(x - step, y);
  for (int step = 1; step <= 10; ++step) input_->MovePointer(x - kCreep - 15 * step, y - 8 * step);
  input_->Release();
  const auto moved = OriginFrom(origin_.first - 150 + 60, origin_.second - 80 + 10);  // on its caption again
  ASSERT_TRUE(moved) << "the pointer is not on the window where it was dragged to";
  EXPECT_EQ(moved->second, origin_.second - 80);
  EXPECT_LE(moved->first, origin_.first - 150);
  EXPECT_GE(moved->first, origin_.first - 150 - kCreep);
  // Its close box went with it.
  ClickAt(IconAt(FramePart::Close, *moved, outer_.first));
  EXPECT_EQ(program_->WaitExit(), 0);
}

TEST_F(KWinTitleBar, MaximiseBoxMaximisesAndRestores) {
  StartOn(kLorvane);
  if (IsSkipped() || HasFatalFailure()) return;
  ClickAt(IconAt(FramePart::Maximise, origin_, outer_.first));
  ASSERT_TRUE(Takes({1024, 768})) << "outer size " << Geometry()->first << " x " << Geometry()->second;
  // Maximised, the window stands at the desktop's corner, its maximise box (now restore) with it.
  ClickAt(IconAt(FramePart::Maximise, {0, 0}, 1024));
  EXPECT_TRUE(Takes(outer_)) << "outer size " << Geometry()->first << " x " << Geometry()->second;
  EXPECT_TRUE(program_->Running());
}

TEST_F(KWinTitleBar, MinimiseBoxAsksToMinimise) {
  StartOn(kTumbrik);
  if (IsSkipped() || HasFatalFailure()) return;
  ClickAt(IconAt(FramePart::Minimise, origin_, outer_.first));
  EXPECT_TRUE(WaitUntil([&] { return Log().Last("set_minimized", true).has_value(); }));
  EXPECT_TRUE(program_->Running());
}

}  // namespace
}  // namespace e2e
