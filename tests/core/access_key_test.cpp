// A caption's access-key mark: what is read out and which key is marked.
#include <gtest/gtest.h>

#include "core/access_key.h"

namespace forms {
namespace {

struct Marked {
  const char* name;
  const char* caption;
  const char* text;
  // The marked character whole, so a Cyrillic letter is two UTF-8 bytes; empty when nothing is
  // marked.
  const char* key;
};

// googletest finds this by argument-dependent lookup, so it must stay in Marked's namespace;
// failures then print the case's name, not raw bytes.
void PrintTo(const Marked& m, std::ostream* os) { *os << m.name; }

class AccessKey : public ::testing::TestWithParam<Marked> {};

TEST_P(AccessKey, MarkResolved) {
  const Marked& m = GetParam();
  const MarkedCaption out = ResolveAccessKey(m.caption);
  EXPECT_EQ(out.text, m.text);
  EXPECT_EQ(out.key, m.key);
}

// In "&&&Go" the first two ampersands make one literal and the third marks G. A lead byte cut off
// from its character still becomes the key.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccessKey,
    ::testing::Values(Marked{"NoMark", "Выход", "Выход", ""}, Marked{"LatinLetter", "E&xit", "Exit", "x"},
                      Marked{"CyrillicLetterWhole", "&Выход", "Выход", "В"},
                      Marked{"DoubledIsAmpersand", "Tom && Jerry", "Tom & Jerry", ""},
                      Marked{"DoubledThenMark", "&&&Go", "&Go", "G"}, Marked{"FirstMarkCounts", "&a&b", "ab", "a"},
                      Marked{"LoneAtTheEnd", "Go&", "Go&", ""}, Marked{"Empty", "", "", ""},
                      Marked{"MarkedSpace", "a& b", "a b", " "},
                      Marked{"CutCharacterAtTheEnd", "a&\xD0", "a\xD0", "\xD0"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace forms
