// The traffic-light window on a real X desktop: a close box only, and three lamps, painted by
// the window itself, that light up while the pointer is inside them. The lamps are disabled,
// so the pointer's movement over them reaches the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "scenarios.h"
#include "x_session.h"

namespace e2e {
namespace {

const Color kFace = FaceColor();

struct Lamp {
  Rect box;
  Color color;
  int CentreX() const { return box.x + box.w / 2; }
  int CentreY() const { return box.y + box.h / 2; }
};
const std::array<Lamp, 3> kLamps{{{{25, 8, 61, 61}, ColorOf(forms::clRed)},
                                  {{25, 88, 61, 61}, ColorOf(forms::clYellow)},
                                  {{25, 168, 61, 61}, ColorOf(forms::clLime)}}};

struct PointerCase {
  const char* where;
  int x, y;
  std::array<bool, 3> lit;
};

const PointerCase kPointerCases[] = {
    {"centre of the red lamp", 55, 38, {true, false, false}},
    {"centre of the yellow lamp", 55, 118, {false, true, false}},
    {"lower right inside the lime lamp", 70, 210, {false, false, true}},
    {"between two lamps", 55, 78, {false, false, false}},
    {"corner of the red lamp's box, outside its circle", 27, 10, {false, false, false}},
    {"just inside the red lamp's rim", 55, 10, {true, false, false}},
    {"right of every lamp", 100, 118, {false, false, false}},
};

TEST(TrafficLight, LampsLightUnderThePointerAndTheCloseBoxEndsIt) {
  Session session;
  Program program(TRAFFIC_LIGHT, session.DisplayName());
  const auto window = session.WaitForWindow("Светофор");
  ASSERT_TRUE(window);

  // A fixed frame with only a close box.
  EXPECT_TRUE(WaitUntil([&] {
    const Rect c = session.ClientRect(*window);
    return c.w == 112 && c.h == 273;
  }));
  const XSizeHints size = session.NormalHints(*window);
  EXPECT_EQ(size.min_width, size.max_width);
  EXPECT_EQ(size.min_height, size.max_height);
  const auto motif = session.MotifHints(*window);
  ASSERT_TRUE(motif);
  EXPECT_EQ((*motif)[1] & (2 | 8 | 16 | 32), 32) << "close, but no resizing, minimising or maximising";
  EXPECT_EQ((*motif)[2] & (32 | 64), 0) << "no minimise or maximise box";
  EXPECT_THAT(session.AllowedActions(*window), ::testing::Not(::testing::Contains("_NET_WM_ACTION_RESIZE")));

  // Lit: the lamp's centre is its colour; dark: the window shows through. Either way the rim
  // is drawn in the lamp's colour.
  const auto shows = [&](const std::array<bool, 3>& lit) {
    const Picture p = session.CaptureClient(*window);
    for (std::size_t i = 0; i < kLamps.size(); ++i) {
      const Lamp& lamp = kLamps[i];
      if (p.At(lamp.CentreX(), lamp.CentreY()) != (lit[i] ? lamp.color : kFace)) return false;
      int rim = 0;
      for (int y = lamp.box.y; y < lamp.box.y + lamp.box.h; ++y) {
        for (int x = lamp.box.x; x < lamp.box.x + lamp.box.w; ++x) rim += p.At(x, y) == lamp.color;
      }
      if (rim < 150) return false;  // a circle of diameter 61 has about 190 rim pixels
    }
    return true;
  };
  EXPECT_TRUE(WaitUntil([&] { return shows({false, false, false}); })) << "every lamp starts dark";

  const Rect client = session.ClientRect(*window);
  for (const PointerCase& c : kPointerCases) {
    session.MovePointer(client.x + c.x, client.y + c.y);
    EXPECT_TRUE(WaitUntil([&] { return shows(c.lit); })) << "pointer at the " << c.where;
  }

  session.CloseBox(*window);
  EXPECT_EQ(program.WaitExit(), 0) << "the traffic light is this program's main window";
}

}  // namespace
}  // namespace e2e
