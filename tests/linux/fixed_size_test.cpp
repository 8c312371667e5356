// The size a fixed window asks for, and when it gives up: no display needed.
#include <gtest/gtest.h>

#include "fltk/fixed_size.h"

using namespace forms::fltk;
using namespace std::chrono_literals;

namespace {

constexpr ClientSize kLayout{300, 200}, kOther{500, 400};

struct Override {
  std::chrono::milliseconds after;  // since the start
  // Whether Answer is to return a size to ask for; false expects an empty optional.
  bool answered;
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct Case {
  const char* name;
  std::vector<Override> overrides;
};

class FixedSizeAnswers : public ::testing::TestWithParam<Case> {};

// Each time another size is given, the window asks for its own, unless it has already answered
// three times in a row (the last within two seconds).
TEST_P(FixedSizeAnswers, ThreeInARowThenNoMore) {
  FixedSize fixed(kLayout);
  // Times are passed in, so seconds between overrides cost no waiting.
  const auto start = FixedSize::Clock::time_point{} + 1h;
  for (const Override& o : GetParam().overrides) {
    const std::optional<ClientSize> answer = fixed.Answer(kOther, false, false, start + o.after);
    EXPECT_EQ(answer.has_value(), o.answered) << o.after.count() << " ms";
    // A refused override holds no size to read.
    if (answer) {
      EXPECT_EQ(*answer, kLayout);
    }
  }
}

// In the second case the requests at 0, 250 and 500 ms use up the three; 750 and 1000 ms get none,
// and by 6000 ms the pause has ended the run. In the third, gaps of 2100 ms never let a run build
// up, so all five are answered.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedSizeAnswers,
    ::testing::Values(Case{"Once", {{0ms, true}}},
                      Case{"InsistingEveryQuarterSecond",
                           {{0ms, true}, {250ms, true}, {500ms, true}, {750ms, false}, {1000ms, false}, {6000ms, true}}},
                      Case{"OverridesTwoSecondsApartAreEachAnswered",
                           {{0ms, true}, {2100ms, true}, {4200ms, true}, {6300ms, true}, {8400ms, true}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(FixedSize, AWindowWithItsSizeAsksForNothing) {
  FixedSize fixed(kLayout);
  EXPECT_FALSE(fixed.Answer(kLayout, false, false, FixedSize::Clock::now()));
}

TEST(FixedSize, AMaximisedDirectionKeepsTheSizeItHas) {
  FixedSize fixed(kLayout);
  const auto now = FixedSize::Clock::now();
  EXPECT_FALSE(fixed.Answer({1024, 749}, true, true, now));
  // The first flag keeps the given width, the second the given height: here 1024 stays and 749
  // goes back to the layout's 200.
  EXPECT_EQ(fixed.Answer({1024, 749}, true, false, now), (ClientSize{1024, 200}));
  EXPECT_EQ(fixed.Answer({1024, 749}, false, true, now), (ClientSize{300, 749}));
}

TEST(FixedSize, MaximisingOrRestoringStartsTheCountAgain) {
  FixedSize fixed(kLayout);
  const auto now = FixedSize::Clock::now();
  // All at one instant, so no pause can end the run and only Restart explains the last answer.
  for (int i = 0; i < FixedSize::kRequests; ++i) ASSERT_TRUE(fixed.Answer(kOther, false, false, now));
  EXPECT_FALSE(fixed.Answer(kOther, false, false, now));
  fixed.Restart();
  EXPECT_TRUE(fixed.Answer(kOther, false, false, now));
}

TEST(FixedSize, TheLayerSetsTheSizeToKeep) {
  FixedSize fixed(kLayout);
  // Keep replaces the constructor's size: kOther now needs no request, and kLayout is the one
  // answered.
  fixed.Keep(kOther);
  EXPECT_FALSE(fixed.Answer(kOther, false, false, FixedSize::Clock::now()));
  EXPECT_EQ(fixed.Answer(kLayout, false, false, FixedSize::Clock::now()), kOther);
}

}  // namespace
