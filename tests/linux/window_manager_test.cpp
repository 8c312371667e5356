// What the Linux desktop asks of the window manager for a form: the boxes of its frame and the
// sizes it may be given. Needs no display.
#include <gtest/gtest.h>

#include "core/form.h"
#include "fltk/window_manager.h"

using namespace forms;
using namespace forms::fltk;

namespace {

constexpr TFormBorderStyle kStyles[] = {bsSingle, bsSizeable};
constexpr TBorderIcons kAllIcons = biSystemMenu | biMinimize | biMaximize;
// The two sets a window has: all three (not stored), or the traffic light's close box alone.
constexpr TBorderIcons kIconSets[] = {kAllIcons, biSystemMenu};

// A form of the given frame, with no layout: the hints are worked out before any window exists.
class Framed final : public TForm {
 public:
  Framed(TFormBorderStyle style, TBorderIcons icons) {
    BorderStyle = style;
    BorderIcons = icons;
    SetClientWidth(300);
    SetClientHeight(200);
  }

 protected:
  void Publish(Publisher&) override {}
};

}  // namespace

TEST(WindowManagerHints, FrameOffersTheBoxesTheLayerShows) {
  using namespace motif;
  for (const TFormBorderStyle style : kStyles) {
    for (const TBorderIcons icons : kIconSets) {
      const Framed form(style, icons);
      const TBorderIcons shown = icons;
      const MotifHints h = MotifHintsFor(form);
      const struct {
        const char* what;
        TBorderIcon icon;
        long function, decoration;
      } boxes[] = {{"close box and menu", biSystemMenu, kFuncClose, kMenu},
                   {"minimise box", biMinimize, kFuncMinimize, kMinimizeBox},
                   {"maximise box", biMaximize, kFuncMaximize, kMaximizeBox}};
      for (const auto& b : boxes) {
        const bool wanted = shown & b.icon;
        EXPECT_EQ((h.functions & b.function) != 0, wanted)
            << b.what << ": style " << static_cast<int>(style) << ", icons " << icons;
        EXPECT_EQ((h.decorations & b.decoration) != 0, wanted)
            << b.what << ": style " << static_cast<int>(style) << ", icons " << icons;
      }
      EXPECT_EQ(h.functions & kFuncMove, kFuncMove);
      EXPECT_EQ(h.decorations & (kBorder | kTitle), kBorder | kTitle);
    }
  }
}

TEST(WindowManagerHints, SizesFollowTheFrameAndItsMaximiseBox) {
  using namespace motif;
  const SizeRange any{1, 1, 0, 0};
  const SizeRange fixed{300, 200, 300, 200};
  const SizeRange maximisable{300, 200, 0, 0};  // the window keeps its size itself
  const struct {
    const char* name;
    TFormBorderStyle style;
    TBorderIcons icons;
    SizeRange range;
    bool resizable, handle;  // whether the window manager may resize it, and offers a handle
  } cases[] = {
      {"sizeable", bsSizeable, kAllIcons, any, true, true},
      {"sizeable, close box only", bsSizeable, biSystemMenu, any, true, true},
      {"fixed with a maximise box", bsSingle, kAllIcons, maximisable, true, false},
      {"fixed, close box only", bsSingle, biSystemMenu, fixed, false, false},
  };
  for (const auto& c : cases) {
    const Framed form(c.style, c.icons);
    const SizeRange r = SizeRangeFor(form);
    EXPECT_EQ(r.minWidth, c.range.minWidth) << c.name;
    EXPECT_EQ(r.minHeight, c.range.minHeight) << c.name;
    EXPECT_EQ(r.maxWidth, c.range.maxWidth) << c.name;
    EXPECT_EQ(r.maxHeight, c.range.maxHeight) << c.name;
    const MotifHints h = MotifHintsFor(form);
    EXPECT_EQ((h.functions & kFuncResize) != 0, c.resizable) << c.name;
    EXPECT_EQ((h.decorations & kResizeHandle) != 0, c.handle) << c.name;
  }
}

// Its own entry point: the backend's library carries the programs' one.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
