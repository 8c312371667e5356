// The buttons as a user of the classic desktop expects them: a two-pixel bevel (light above and
// left, dark below and right), a dark one-pixel frame around the default button, a dotted focus
// rectangle inside the bevel of the focused one, and an etched grey caption on a disabled one.
// The windows seen are saved as PNG pictures (SCREENSHOT_DIR) for people to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/types.h"
#include "scenarios.h"
#include "x_session.h"

namespace e2e {
namespace {

const Color kBlack{0, 0, 0};
const Color kHighlight = ColorOf(forms::clBtnHighlight);
const Color kShadow = ColorOf(forms::clBtnShadow);
const Color kDarkShadow = ColorOf(forms::cl3DDkShadow);

const Rect kExitButton = kTumbrikExitButton;

// Saves the window with its frame, as it is on the screen.
void Save(Session& session, ::Window w, const char* name) {
  std::filesystem::create_directories(SCREENSHOT_DIR);
  session.Capture(session.OuterRect(w)).SavePng(std::filesystem::path(SCREENSHOT_DIR) / name);
}

// Light above and left, dark below and right, starting `at` pixels in.
void ExpectBevel(const Picture& p, const Rect& button, int at) {
  const Rect b = Inset(button, at);
  const int midX = b.x + b.w / 2, midY = b.y + b.h / 2;
  EXPECT_EQ(p.At(midX, b.y), kHighlight) << "top";
  EXPECT_EQ(p.At(b.x, midY), kHighlight) << "left";
  EXPECT_EQ(p.At(midX, b.y + b.h - 1), kDarkShadow) << "bottom";
  EXPECT_EQ(p.At(b.x + b.w - 1, midY), kDarkShadow) << "right";
  EXPECT_EQ(p.At(midX, b.y + b.h - 2), kShadow) << "inner bottom";
  EXPECT_EQ(p.At(b.x + b.w - 2, midY), kShadow) << "inner right";
}

// Every other pixel of the outline four pixels in is black, and only those.
void ExpectFocusRect(const Picture& p, const Rect& button, bool focused) {
  const Rect f = Inset(button, 4);
  const int black = OutlineCount(p, f, kBlack);
  if (!focused) {
    EXPECT_EQ(black, 0) << "a focus rectangle on a button without the focus";
    return;
  }
  EXPECT_EQ(p.At(f.x, f.y), kBlack);
  EXPECT_NE(p.At(f.x + 1, f.y), kBlack) << "dotted, not solid";
  EXPECT_EQ(p.At(f.x + 2, f.y), kBlack);
  EXPECT_NEAR(black, Perimeter(f) / 2, 4);
}

// A caption too wide for its button is cut at the bevel's inner edge, its ink running into the
// edge; a whole one leaves a gap there. The focus rectangle's dots are not caption.
void ExpectWholeCaption(const Picture& p, const Rect& button) {
  const Rect inside = Inset(button, 2), focus = Inset(button, 4);
  int left = inside.x + inside.w, right = inside.x - 1;
  for (int y = inside.y; y < inside.y + inside.h; ++y) {
    for (int x = inside.x; x < inside.x + inside.w; ++x) {
      const bool dot = x == focus.x || x == focus.x + focus.w - 1 || y == focus.y || y == focus.y + focus.h - 1;
      const Color c = p.At(x, y);
      if (dot || std::max({c.r, c.g, c.b}) >= 128) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_LE(left, right) << "no caption";
  EXPECT_GT(left, inside.x) << "the caption is cut on the left";
  EXPECT_LT(right, inside.x + inside.w - 1) << "the caption is cut on the right";
}

TEST(ClassicLook, TumbrikDefaultFocusedAndDisabledButtons) {
  Session session;
  Program program(TUMBRIK, session.DisplayName());
  const auto w = session.WaitForWindow("Form1");
  ASSERT_TRUE(w);
  // Painted, and the jumping button has shown up.
  ASSERT_TRUE(WaitUntil([&] { return InkIn(session, *w, kTumbrikExitArea) == kExitButton; }));
  std::optional<Rect> jumping;
  ASSERT_TRUE(WaitUntil([&] { return (jumping = InkIn(session, *w, kTumbrikGrid)).has_value(); }));
  // The pointer stays away: the picture shows the button as it is between jumps.
  Picture p = session.CaptureClient(*w);
  jumping = p.InkBounds(kTumbrikGrid, FaceColor());
  ASSERT_TRUE(jumping);
  Save(session, *w, "tumbrik.png");

  // "Выход": the default button, with the focus.
  EXPECT_EQ(OutlineCount(p, kExitButton, kBlack), Perimeter(kExitButton))
      << "no dark frame around the default button";
  ExpectBevel(p, kExitButton, 1);
  ExpectFocusRect(p, kExitButton, true);

  // The jumping button: neither default nor focused, so its bevel is its edge.
  EXPECT_EQ(jumping->w, 80);
  EXPECT_EQ(OutlineCount(p, *jumping, kBlack), 0);
  ExpectBevel(p, *jumping, 0);
  ExpectFocusRect(p, *jumping, false);
  EXPECT_GT(p.CountDarkerThan(Inset(*jumping, 5), 60), 20) << "an enabled caption is black";
  ExpectWholeCaption(p, *jumping);

  // Caught: the caption turns grey and etched, a light copy under a grey one, no black.
  const std::optional<Rect> stopped = CatchJumpingButton(session, *w, 20, 15s);
  ASSERT_TRUE(stopped) << "the jumping button never took a click";
  session.MovePointer(0, 0);  // off the window, as in the picture a user would take
  ASSERT_TRUE(WaitUntil([&] { return InkIn(session, *w, kTumbrikGrid) == stopped; }));
  p = session.CaptureClient(*w);
  Save(session, *w, "tumbrik_caught.png");
  // The text is smoothed at its edges: its cores are counted, near white and near mid-grey.
  int light = 0, grey = 0;
  const Rect caption = Inset(*stopped, 5);
  for (int y = caption.y; y < caption.y + caption.h; ++y) {
    for (int x = caption.x; x < caption.x + caption.w; ++x) {
      const Color c = p.At(x, y);
      light += std::min({c.r, c.g, c.b}) >= 240;
      grey += std::max({c.r, c.g, c.b}) <= 150 && std::min({c.r, c.g, c.b}) >= 100;
    }
  }
  EXPECT_GT(light, 10) << "no etched highlight";
  EXPECT_GT(grey, 10) << "no grey caption";
  EXPECT_EQ(p.CountDarkerThan(caption, 60), 0);
  ExpectFocusRect(p, *stopped, false);
  // The exit button is the default still.
  EXPECT_EQ(OutlineCount(p, kExitButton, kBlack), Perimeter(kExitButton));
}

TEST(ClassicLook, LorvaneFocusedButton) {
  Session session;
  Program program(LORVANE, session.DisplayName());
  const auto w = session.WaitForWindow("MainForm");
  ASSERT_TRUE(w);
  const Rect button{198, 115, 60, 20};
  ASSERT_TRUE(WaitUntil([&] { return InkIn(session, *w, {0, 0, 550, 352}) == button; }));
  const Picture p = session.CaptureClient(*w);
  Save(session, *w, "lorvane_1.png");
  // Not the default: its bevel is its edge; it has the focus, the only control there is.
  EXPECT_EQ(OutlineCount(p, button, kBlack), 0);
  ExpectBevel(p, button, 0);
  ExpectFocusRect(p, button, true);
  // "Нажми меня" in the stand-in font is wider than the button at the layout's size.
  ExpectWholeCaption(p, button);
}

// The caption's ink lies inside the focus rectangle, clear of it by a pixel: it neither runs
// over the dots nor touches the bevel.
void ExpectCaptionInsideFocusRect(const Picture& p, const Rect& button) {
  const Rect inside = Inset(button, 2), focus = Inset(button, 4), room = Inset(button, 5);
  std::optional<Rect> ink;
  int outside = 0;
  for (int y = inside.y; y < inside.y + inside.h; ++y) {
    for (int x = inside.x; x < inside.x + inside.w; ++x) {
      const bool across = y == focus.y || y == focus.y + focus.h - 1;
      const bool down = x == focus.x || x == focus.x + focus.w - 1;
      const bool dot = (across && (x - focus.x) % 2 == 0) || (down && (y - focus.y) % 2 == 0);
      const Color c = p.At(x, y);
      if (dot || std::max({c.r, c.g, c.b}) >= 128) continue;
      outside += !room.Contains(x, y);
    }
  }
  EXPECT_EQ(outside, 0) << "caption pixels on or outside the focus rectangle of " << ToString(button);
  EXPECT_GT(p.CountDarkerThan(room, 128), 10) << "no caption";
}

struct Density {
  int dpi;
  Rect button;  // Lorvane_1's, scaled from the layout's 120 pixels per inch
};

// The fonts a user may have: those installed here, or only fonts-dejavu-core's (its condensed
// face is in fonts-dejavu-extra, which the package only recommends), with the system's rules.
enum class Fonts { Installed, DejaVuCoreOnly };

struct CaptionCase {
  Density density;
  Fonts fonts;
};

void PrintTo(const CaptionCase& c, std::ostream* os) {
  *os << c.density.dpi << " dpi" << (c.fonts == Fonts::DejaVuCoreOnly ? ", fonts-dejavu-core only" : "");
}

// A fontconfig configuration of the system's rules over a folder of fonts-dejavu-core's files.
std::filesystem::path DejaVuCoreOnly(const TempDir& dir) {
  const auto fonts = dir.Path() / "fonts";
  std::filesystem::create_directory(fonts);
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                           "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}) {
    std::filesystem::create_symlink(std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file, fonts / file);
  }
  const auto config = dir.Path() / "fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><include ignore_missing=\"yes\">/etc/fonts/conf.d"
                        << "</include><dir>" << fonts.string() << "</dir><cachedir>" << (dir.Path() / "cache").string()
                        << "</cachedir></fontconfig>\n";
  return config;
}

class CaptionFits : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionFits, InsideTheFocusRectangleOfLorvanesButton) {
  const Density& d = GetParam().density;
  TempDir dir;
  Session session({.dpi = d.dpi});
  std::vector<std::string> env{"DISPLAY=" + session.DisplayName()};
  if (GetParam().fonts == Fonts::DejaVuCoreOnly) env.push_back("FONTCONFIG_FILE=" + DejaVuCoreOnly(dir).string());
  Program program({{LORVANE}, env, {}, {}});
  const auto w = session.WaitForWindow("MainForm");
  ASSERT_TRUE(w);
  // At the higher densities the window is wider than the screen: only the button is looked at.
  const auto look = [&] {
    const Rect c = session.ClientRect(*w);
    const Rect around = Inset(d.button, -3);
    return session.Capture({c.x + around.x, c.y + around.y, around.w, around.h}).Rebased();
  };
  const Rect button{3, 3, d.button.w, d.button.h};  // where the button is in what is looked at
  ASSERT_TRUE(WaitUntil([&] { return look().InkBounds({0, 0, button.w + 6, button.h + 6}, FaceColor()) == button; }));
  const Picture p = look();
  ExpectFocusRect(p, button, true);
  ExpectCaptionInsideFocusRect(p, button);
  if (::testing::Test::HasFailure()) {
    std::filesystem::create_directories(SCREENSHOT_DIR);
    p.SavePng(std::filesystem::path(SCREENSHOT_DIR) /
              ("caption_" + std::to_string(d.dpi) + (GetParam().fonts == Fonts::DejaVuCoreOnly ? "_core" : "") + ".png"));
  }
}

const Density kDensities[] = {{96, {198, 115, 60, 20}}, {120, {248, 144, 75, 25}}, {144, {298, 173, 90, 30}},
                               {192, {397, 230, 120, 40}}};

std::vector<CaptionCase> CaptionCases() {
  std::vector<CaptionCase> cases;
  for (Fonts fonts : {Fonts::Installed, Fonts::DejaVuCoreOnly}) {
    for (const Density& d : kDensities) cases.push_back({d, fonts});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Screens, CaptionFits, ::testing::ValuesIn(CaptionCases()), [](const auto& p) {
  return "Dpi" + std::to_string(p.param.density.dpi) + (p.param.fonts == Fonts::DejaVuCoreOnly ? "DejaVuCoreOnly" : "");
});

TEST(CaptionFits, InsideTheFocusRectangleOfTumbriksExitButton) {
  Session session;
  Program program(TUMBRIK, session.DisplayName());
  const auto w = session.WaitForWindow("Form1");
  ASSERT_TRUE(w);
  ASSERT_TRUE(WaitUntil([&] { return InkIn(session, *w, {0, 150, 300, 50}) == kExitButton; }));
  // Inside the default button's dark frame.
  const Rect bevel = Inset(kExitButton, 1);
  const Picture p = session.CaptureClient(*w);
  ExpectCaptionInsideFocusRect(p, {bevel.x - 1, bevel.y - 1, bevel.w + 2, bevel.h + 2});
}

}  // namespace
}  // namespace e2e
