/*
 * Plays short scripts of pointer moves and leaves against PointerPlace and checks which moves
 * count as news: one to the place last reported does not, unless the pointer has left in between.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/pointer_place.h"

using forms::PointerPlace;

namespace {

struct Step {
  enum { Move, Leave } what;
  int x = 0, y = 0;
  // Ignored for Leave, which gives no result to check.
  bool news = false;  // for a move: whether the layer hears of it
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

}  // namespace

TEST(PointerPlace, EachPlaceIsReportedOnceUntilThePointerLeaves) {
  const Case cases[] = {
      {"first place", {{Step::Move, 5, 7, true}}},
      {"entry and motion at one place", {{Step::Move, 5, 7, true}, {Step::Move, 5, 7, false}}},
      {"x changes", {{Step::Move, 5, 7, true}, {Step::Move, 6, 7, true}}},
      {"y changes", {{Step::Move, 5, 7, true}, {Step::Move, 5, 8, true}}},
      {"back to an earlier place", {{Step::Move, 5, 7, true}, {Step::Move, 6, 7, true}, {Step::Move, 5, 7, true}}},
      {"out and back to the same place", {{Step::Move, 5, 7, true}, {Step::Leave}, {Step::Move, 5, 7, true}}},
      {"origin is a place like any other", {{Step::Move, 0, 0, true}, {Step::Move, 0, 0, false}}},
      {"negative places (a pressed button keeps the pointer)",
       {{Step::Move, -3, -4, true}, {Step::Move, -3, -4, false}, {Step::Move, -3, 4, true}}},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, with no place known yet; the origin row would fail if it
    // started out as though the pointer were at 0, 0.
    PointerPlace place;
    int i = 0;
    for (const Step& s : c.steps) {
      ++i;
      if (s.what == Step::Leave) {
        place.Left();
        continue;
      }
      EXPECT_EQ(place.MovedTo(s.x, s.y), s.news) << c.name << ", step " << i;
    }
  }
}
