#include <gtest/gtest.h>

#include <regex>

#include "fixture.h"

using namespace forms;
using headless::Desktop;

TEST(LayoutBuilder, BuildsComponentsAndBindsFieldsAndHandlersByName) {
  Desktop desk(FixtureOptions());
  bool ran = false;
  RunFixture(desk, [&](Desktop& d, TFixtureForm& f) {
    ran = true;
    EXPECT_EQ(f.Name, "Fixture");
    EXPECT_EQ(f.ClassName(), "TFixtureForm");
    EXPECT_EQ(f.Caption(), "Проба");
    EXPECT_EQ(f.Left(), 20);
    EXPECT_EQ(f.Top(), 30);
    EXPECT_EQ(f.ClientWidth(), 200);
    EXPECT_EQ(f.ClientHeight(), 100);
    EXPECT_EQ(f.PixelsPerInch, 96);
    EXPECT_EQ(f.TextHeight, 13);
    EXPECT_EQ(f.BorderStyle, bsSizeable);  // not stored: the default
    EXPECT_EQ(f.creates, 1);

    ASSERT_NE(f.First, nullptr);
    ASSERT_NE(f.Second, nullptr);
    ASSERT_NE(f.Lamp, nullptr);
    ASSERT_NE(f.Clock, nullptr);
    EXPECT_EQ(f.First->Name, "First");
    EXPECT_EQ(f.First->Caption(), "One");
    EXPECT_EQ(f.First->BoundsRect(), (TRect{10, 10, 50, 20}));
    EXPECT_TRUE(f.Second->Default());
    EXPECT_FALSE(f.Lamp->Enabled());
    EXPECT_EQ(f.Clock->Interval(), 100);
    for (const auto& c : f.Components()) EXPECT_EQ(c->Owner(), &f);

    d.Click(f, 15, 15);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(f.lastClicked, "First");
    d.Click(f, 75, 15);
    EXPECT_EQ(f.lastClicked, "Second");
  });
  EXPECT_TRUE(ran);
}

// Every value a layout may give by name is read as that value: the colours the layouts name, and
// the one value each of BorderStyle, BorderIcons and Brush.Style takes.
TEST(LayoutBuilder, ReadsEveryNamedValue) {
  // Builds the fixture with one text replaced by another and checks the result.
  const auto read = [](const std::string& from, const std::string& to, const auto& check) {
    Desktop desk(FixtureOptions(FixtureWith(from, to)));
    bool ran = false;
    RunFixture(desk, [&](Desktop&, TFixtureForm& f) {
      ran = true;
      check(f);
    });
    EXPECT_TRUE(ran) << to;
  };
  const std::pair<const char*, TColor> colors[] = {
      {"clBtnFace", clBtnFace}, {"clLime", clLime}, {"clRed", clRed}, {"clWindowText", clWindowText}, {"clYellow", clYellow}};
  for (const auto& [name, value] : colors) {
    read("Left = 20", std::string("Left = 20\n  Color = ") + name, [&](TFixtureForm& f) { EXPECT_EQ(f.Color, value) << name; });
    read("Shape = stCircle", std::string("Shape = stCircle\n    Pen.Color = ") + name,
         [&](TFixtureForm& f) { EXPECT_EQ(f.Lamp->Pen()->Color(), value) << name; });
  }
  read("Left = 20", "Left = 20\n  BorderStyle = bsSingle", [](TFixtureForm& f) { EXPECT_EQ(f.BorderStyle, bsSingle); });
  read("Left = 20", "Left = 20\n  BorderStyle = bsSizeable", [](TFixtureForm& f) { EXPECT_EQ(f.BorderStyle, bsSizeable); });
  read("Left = 20", "Left = 20\n  BorderIcons = [biSystemMenu]",
       [](TFixtureForm& f) { EXPECT_EQ(f.BorderIcons, TBorderIcons{biSystemMenu}); });
  read("Left = 20", "Left = 20", [](TFixtureForm& f) {  // not stored: all three
    EXPECT_EQ(f.BorderIcons, TBorderIcons{biSystemMenu | biMinimize | biMaximize});
  });
  read("Shape = stCircle", "Shape = stCircle\n    Brush.Style = bsClear",
       [](TFixtureForm& f) { EXPECT_EQ(f.Lamp->Brush()->Style(), bsClear); });
  // Accepted and ignored: each with the one value the programs' layouts give it.
  read("Left = 20",
       "Left = 20\n  AutoScroll = False\n  OldCreateOrder = False\n  Font.Name = \"MS Sans Serif\"\n"
       "  Font.Color = clWindowText\n"
       "  Font.Charset = DEFAULT_CHARSET\n  Font.Style = []",
       [](TFixtureForm& f) { EXPECT_EQ(f.Font.Height, -11); });
}

// Scaling at creation: positions, sizes and the font follow screen / stored density, rounded
// half away from zero; the window's screen position stays as stored.
TEST(LayoutBuilder, ScalesToTheScreenDensity) {
  const std::string at120 = std::regex_replace(std::string(kFixtureLayout), std::regex("PixelsPerInch = 96"),
                                               "PixelsPerInch = 120");
  struct Case {
    int dpi;
    TRect first;
    Integer clientWidth, clientHeight, fontHeight;
  } cases[] = {
      {96, {8, 8, 40, 16}, 160, 80, -9},        // 10*0.8, 50*0.8, 200*0.8, -11*0.8 = -8.8
      {120, {10, 10, 50, 20}, 200, 100, -11},   // as stored
      {144, {12, 12, 60, 24}, 240, 120, -13},   // -11*1.2 = -13.2
      {192, {16, 16, 80, 32}, 320, 160, -18},   // -11*1.6 = -17.6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    Desktop desk(FixtureOptions(at120, c.dpi));
    RunFixture(desk, [&](Desktop&, TFixtureForm& f) {
      EXPECT_EQ(f.First->BoundsRect(), c.first);
      EXPECT_EQ(f.ClientWidth(), c.clientWidth);
      EXPECT_EQ(f.ClientHeight(), c.clientHeight);
      EXPECT_EQ(f.Font.Height, c.fontHeight);
      EXPECT_EQ(f.Left(), 20);
      EXPECT_EQ(f.Top(), 30);
      EXPECT_EQ(f.PixelsPerInch, 120);
    });
  }
}

TEST(MulDiv, RoundsHalfAwayFromZero) {
  EXPECT_EQ(MulDiv(5, 1, 2), 3);
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(7, 3, 4), 5);  // 5.25
  EXPECT_EQ(MulDiv(248, 96, 120), 198);
  EXPECT_EQ(MulDiv(INT32_MAX, 2, 2), INT32_MAX);  // no overflow on the way
}

// A result beyond 32 bits saturates instead of wrapping: a 1e9-pixel window rescaled from 96 to
// 240 dpi must not get a negative size.
TEST(MulDiv, SaturatesAtTheIntegerLimits) {
  EXPECT_EQ(MulDiv(1000000000, 240, 96), INT32_MAX);
  EXPECT_EQ(MulDiv(-1000000000, 240, 96), INT32_MIN);
  EXPECT_EQ(MulDiv(1000000000, -240, 96), INT32_MIN);
  EXPECT_EQ(MulDiv(INT32_MIN, -1, 1), INT32_MAX);
  EXPECT_EQ(MulDiv(858993459, 5, 2), INT32_MAX);  // 2147483647.5 rounds past the limit
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(TRect, ContainsWithoutOverflowNearTheIntegerLimits) {
  const struct {
    TRect rect;
    Integer x, y;
    bool inside;
  } cases[] = {
      {{INT32_MIN, 0, 10, 10}, INT32_MAX, 5, false},  // x - Left wraps to -1 in 32 bits
      {{INT32_MIN, 0, 10, 10}, INT32_MIN + 9, 5, true},
      {{0, INT32_MIN, 10, 10}, 5, INT32_MAX, false},
      {{INT32_MAX - 5, 0, 10, 10}, INT32_MAX, 0, true},
      {{-10, -10, 5, 5}, -6, -6, true},
      {{-10, -10, 5, 5}, -5, -6, false},
      {{0, 0, 0, 0}, 0, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rect.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The layer scales by the ratio of densities, not by the ratio of text heights: the layouts'
// fonts are not installed on these desktops, so the screen's text height would be a
// substitute's, differing from one machine to the next. For the programs' layouts the two
// measures agree: each stored text height is the other's, scaled by the densities.
TEST(LayoutBuilder, ScalesByTheDensitiesWhateverTheStoredTextHeight) {
  EXPECT_EQ(MulDiv(13, 120, 96), 16);  // TForm1 and TForm2 at 120 dpi: TMainForm's text height
  EXPECT_EQ(MulDiv(16, 96, 120), 13);
  for (const char* textHeight : {"TextHeight = 13", "TextHeight = 40", "TextHeight = 1"}) {
    Desktop desk(FixtureOptions(FixtureWith("TextHeight = 13", textHeight), 120));
    RunFixture(desk, [&](Desktop& d, TFixtureForm& f) {
      EXPECT_EQ(f.ClientWidth(), 250) << textHeight;  // 200 * 120 / 96
      EXPECT_EQ(f.Font.Height, -14) << textHeight;
      EXPECT_EQ(f.First->BoundsRect(), (TRect{13, 13, 63, 25})) << textHeight;
      d.CloseBox(f);
    });
  }
}

struct BadLayout {
  std::string text;
  int line;
  const char* message;
  friend void PrintTo(const BadLayout& b, std::ostream* os) { *os << b.message; }
};

class LayoutBindErrors : public testing::TestWithParam<BadLayout> {};

// A layout that cannot be bound fails window creation: the program reports the resource, the
// line and what was expected, exits with 1, and no window ever runs.
TEST_P(LayoutBindErrors, FailCreationWithAClearErrorAndNoWindowLeft) {
  const BadLayout& c = GetParam();
  Desktop desk(FixtureOptions(c.text));
  bool loopRan = false;
  testing::internal::CaptureStderr();
  const int code = RunFixture(desk, [&](Desktop&, TFixtureForm&) { loopRan = true; });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(loopRan);
  EXPECT_EQ(desk.WindowsAlive(), 0);
  EXPECT_EQ(desk.RunningTimers(), 0);
  const std::string where = c.line > 0 ? "TFIXTUREFORM, line " + std::to_string(c.line) + ": " : "TFIXTUREFORM: ";
  EXPECT_NE(err.find(where), std::string::npos) << err;
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayoutBindErrors,
    testing::Values(
        BadLayout{FixtureWith("Fixture: TFixtureForm", "Fixture: TOther"), 2, "expected the window class TFixtureForm, found TOther"},
        BadLayout{FixtureWith("Clock: TTimer", "Clock: TClock"), 41, "unknown class TClock"},
        BadLayout{FixtureWith("Caption = \"One\"", "Colour = 1"), 18, "unknown property Colour of TButton"},
        BadLayout{FixtureWith("Font.Height = -11", "Font.Size = 8"), 8, "unknown property Font.Size of TFont"},
        BadLayout{FixtureWith("Interval = 100", "Left = 5"), 42, "unknown property Left of TTimer"},
        BadLayout{FixtureWith("Left = 20", "Left = \"20\""), 3, "expected an integer for Left, found \"20\""},
        BadLayout{FixtureWith("Width = 50\n    Height = 20\n    Caption = \"One\"", "Width = -50\n    Height = 20\n    Caption = \"One\""), 16, "expected 0 or more for Width"},
        BadLayout{FixtureWith("Caption = \"Two\"", "Caption = Two"), 28, "expected a \"string\" for Caption, found Two"},
        BadLayout{FixtureWith("Default = True", "Default = yes"), 30, "expected True or False for Default"},
        // Accepted and ignored, yet checked.
        BadLayout{FixtureWith("Left = 20", "OldCreateOrder = 1"), 3, "expected False for OldCreateOrder, found 1"},
        BadLayout{FixtureWith("Left = 20", "AutoScroll = True"), 3, "expected False for AutoScroll, found True"},
        BadLayout{FixtureWith("Font.Height = -11", "Font.Color = clPurpleish"), 8, "expected clWindowText for Font.Color, found clPurpleish"},
        BadLayout{FixtureWith("Font.Height = -11", "Font.Color = clBtnFace"), 8, "expected clWindowText for Font.Color, found clBtnFace"},
        BadLayout{FixtureWith("Font.Height = -11", "Font.Charset = RUSSIAN_CHARSET"), 8, "expected DEFAULT_CHARSET for Font.Charset, found RUSSIAN_CHARSET"},
        BadLayout{FixtureWith("Font.Height = -11", "Font.Style = [fsBold]"), 8, "expected [] for Font.Style, found [fsBold]"},
        BadLayout{FixtureWith("Font.Height = -11", "Font.Style = fsBold"), 8, "expected [] for Font.Style, found fsBold"},
        BadLayout{FixtureWith("Font.Height = -11", "Font.Name = \"Courier New\""), 8, "expected \"MS Sans Serif\" for Font.Name, found \"Courier New\""},
        BadLayout{FixtureWith("Font.Height = -11", "Font.Name = MS"), 8, "expected a \"string\" for Font.Name, found MS"},
        // Values of the classic desktop no layout of the programs gives: refused as unknown ones.
        BadLayout{FixtureWith("Shape = stCircle", "Shape = stEllipse"), 38, "expected stCircle for Shape, found stEllipse"},
        BadLayout{FixtureWith("Shape = stCircle", "Shape = stStar"), 38, "expected stCircle for Shape, found stStar"},
        BadLayout{FixtureWith("Enabled = False", "Enabled = False\n    Pen.Width = 2"), 40, "unknown property Pen.Width of TShape"},
        BadLayout{FixtureWith("Enabled = False", "Enabled = False\n    Pen.Style = psClear"), 40, "unknown property Pen.Style of TShape"},
        BadLayout{FixtureWith("Enabled = False", "Enabled = False\n    Pen.Color = 255"), 40, "expected one of clBtnFace, clLime, clRed, clWindowText, clYellow for Pen.Color, found 255"},
        BadLayout{FixtureWith("Enabled = False", "Enabled = False\n    Pen.Color = clNavy"), 40, "expected one of clBtnFace, clLime, clRed, clWindowText, clYellow for Pen.Color, found clNavy"},
        BadLayout{FixtureWith("Enabled = False", "Enabled = False\n    Brush.Style = bsSolid"), 40, "expected bsClear for Brush.Style, found bsSolid"},
        BadLayout{FixtureWith("Enabled = False", "Enabled = False\n    Brush.Color = clRed"), 40, "unknown property Brush.Color of TShape"},
        BadLayout{FixtureWith("Interval = 100", "Interval = 100\n    Enabled = False"), 43, "unknown property Enabled of TTimer"},
        BadLayout{FixtureWith("Left = 20", "Visible = True"), 3, "unknown property Visible of TFixtureForm"},
        BadLayout{FixtureWith("Left = 20", "BorderIcons = [biHelp]"), 3, "expected [biSystemMenu] for BorderIcons, found [biHelp]"},
        BadLayout{FixtureWith("Left = 20", "BorderIcons = [biSystemMenu, biMinimize]"), 3, "expected [biSystemMenu] for BorderIcons, found [biSystemMenu, biMinimize]"},
        BadLayout{FixtureWith("Left = 20", "BorderIcons = []"), 3, "expected [biSystemMenu] for BorderIcons, found []"},
        BadLayout{FixtureWith("Left = 20", "BorderStyle = bsDialog"), 3, "expected bsSingle or bsSizeable for BorderStyle, found bsDialog"},
        BadLayout{FixtureWith("Left = 20", "BorderStyle = bsNone"), 3, "expected bsSingle or bsSizeable for BorderStyle, found bsNone"},
        BadLayout{FixtureWith("Clock: TTimer", "Watch: TTimer"), 41, "unknown field Watch"},
        BadLayout{FixtureWith("OnTimer = ClockTimer", "OnTimer = Tick"), 43, "unknown handler Tick"},
        BadLayout{FixtureWith("OnTimer = ClockTimer", "OnTimer = AnyMouseMove"), 43, "takes (Sender, Shift, X, Y)"},
        BadLayout{FixtureWith("OnMouseMove = AnyMouseMove\n  PixelsPerInch", "OnMouseMove = FormCreate\n  PixelsPerInch"), 10, "needs a handler taking (Sender, Shift, X, Y)"},
        BadLayout{FixtureWith("Lamp: TShape", "Lamp: TButton"), 33, "field Lamp of TFixtureForm cannot hold a TButton"},
        BadLayout{FixtureWith("  Clock: TTimer {\n    Interval = 100\n    OnTimer = ClockTimer\n  }\n", ""), 2, "expected component Clock"},
        BadLayout{FixtureWith("PixelsPerInch = 96", "PixelsPerInch = 0"), 11, "expected PixelsPerInch from 24 to 2400"},
        BadLayout{FixtureWith("Caption = \"One\"", "Caption = \"One\"\n    Inner: TButton {}"), 19, "First (TButton) cannot hold components"},
        BadLayout{FixtureWith("Second: TButton", "Fixture: TButton"), 23, "has the window's own name"},
        BadLayout{FixtureWith("Left = 20", "Left = 20 20"), 3, "expected a property, a component or `}`, found `2`"}));

TEST(LayoutBuilder, AMissingResourceIsReported) {
  headless::Options o;  // no fixture layout at all
  Desktop desk(o);
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunFixture(desk, [](Desktop&, TFixtureForm&) {}), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("TFIXTUREFORM: the program carries no layout resource of that name"), std::string::npos) << err;
}

// Every coordinate and size is checked once scaled to the screen, at the layout's own density
// too, so that an edge (a position plus a size) can never overflow.
TEST(LayoutBuilder, CoordinatesAndSizesBeyondHalfTheIntegerRangeAreRefusedAtAnyDensity) {
  const struct {
    const char* from;
    const char* to;
    int dpi;
  } cases[] = {
      {"ClientWidth = 200", "ClientWidth = 2000000000", 192},  // overflows once scaled
      {"ClientWidth = 200", "ClientWidth = 1500000000", 96},   // at the layout's own density
      {"Left = 20", "Left = 2147483647", 96},                  // a screen position, used as stored
      {"Top = 30", "Top = -2147483648", 120},
      {"    Left = 10\n", "    Left = 1073741824\n", 96},       // a button
      {"    Width = 50\n", "    Width = 800000000\n", 192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    Desktop desk(FixtureOptions(FixtureWith(c.from, c.to), c.dpi));
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunFixture(desk, [](Desktop&, TFixtureForm&) {}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is out of range (-1073741823 to 1073741823 pixels on this screen)"), std::string::npos) << err;
  }
  // The limit itself is accepted.
  Desktop desk(FixtureOptions(FixtureWith("Left = 20", "Left = 1073741823"), 96));
  EXPECT_EQ(RunFixture(desk, [](Desktop& d, TFixtureForm& f) {
              EXPECT_EQ(f.Left(), 1073741823);
              d.CloseBox(f);
            }),
            0);
}
