// Text from outside as messages show it: quoted with escapes, or as a name with stand-ins.
#include <gtest/gtest.h>

#include "core/shown_text.h"

namespace forms {
namespace {

// Each row pairs one raw input with the exact text expected from two functions, and a single
// parameterised test runs both on it, so the quoted and the name form are checked side by side.
// The table at the end supplies the rows. They point only at string literals, which last for the
// whole run.
struct Shown {
  const char* name;
  // A view keeps its length, so the Nul row (with the sv suffix) passes all three bytes instead of
  // ending at the zero.
  std::string_view raw;
  const char* quoted;  // QuotedForMessage
  // One U+FFFD (EF BF BD) per hidden character or stray byte: E2 80 AE gives one, the cut-short E2
  // 80 gives two.
  const char* named;   // NameForMessage
};

void PrintTo(const Shown& s, std::ostream* os) { *os << s.name; }

class ShownText : public ::testing::TestWithParam<Shown> {};

TEST_P(ShownText, HidesNoControlAndKeepsEveryOtherCharacter) {
  const Shown& s = GetParam();
  EXPECT_EQ(QuotedForMessage(s.raw), s.quoted);
  EXPECT_EQ(NameForMessage(s.raw), s.named);
}

using namespace std::string_view_literals;

// Literals are split where a hex digit follows an escape, since "\xBDb" would read as one escape.
// Row names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownText,
    ::testing::Values(
        Shown{"Plain", ":0.0", "\":0.0\"", ":0.0"}, Shown{"Empty", "", "\"\"", ""},
        Shown{"Cyrillic", "Выход", "\"Выход\"", "Выход"},
        Shown{"FourByteCharacter", "a\xF0\x9F\x98\x80", "\"a\xF0\x9F\x98\x80\"", "a\xF0\x9F\x98\x80"},
        Shown{"QuoteAndBackslash", "a\"b\\", "\"a\\\"b\\\\\"", "a\"b\\"},
        Shown{"NewlineAndTab", "a\nb\tc", "\"a\\nb\\tc\"", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c"},
        Shown{"Escape", "\x1b[31m", "\"\\x1b[31m\"", "\xEF\xBF\xBD[31m"},
        Shown{"OscTitle", "\x1b]0;t\x07", "\"\\x1b]0;t\\x07\"", "\xEF\xBF\xBD]0;t\xEF\xBF\xBD"},
        Shown{"Nul", "a\0b"sv, "\"a\\x00b\"", "a\xEF\xBF\xBD" "b"},
        Shown{"Delete", "\x7f", "\"\\x7f\"", "\xEF\xBF\xBD"},
        // C1 controls: as UTF-8 characters, and as the lone bytes some terminals obey.
        Shown{"C1Character", "\xC2\x9B" "2J", "\"\\u009b2J\"", "\xEF\xBF\xBD" "2J"},
        Shown{"C1LoneByte", ":0\x9B" "1", "\":0\\x9b1\"", ":0\xEF\xBF\xBD" "1"},
        Shown{"RightToLeftOverride", "a\xE2\x80\xAE" "b", "\"a\\u202eb\"", "a\xEF\xBF\xBD" "b"},
        Shown{"RightToLeftIsolate", "\xE2\x81\xA7", "\"\\u2067\"", "\xEF\xBF\xBD"},
        Shown{"RightToLeftMark", "\xE2\x80\x8F", "\"\\u200f\"", "\xEF\xBF\xBD"},
        Shown{"ArabicLetterMark", "\xD8\x9C", "\"\\u061c\"", "\xEF\xBF\xBD"},
        Shown{"LineSeparator", "a\xE2\x80\xA8" "b", "\"a\\u2028b\"", "a\xEF\xBF\xBD" "b"},
        Shown{"ParagraphSeparator", "\xE2\x80\xA9", "\"\\u2029\"", "\xEF\xBF\xBD"},
        // Not UTF-8: each stray byte on its own.
        Shown{"OverlongSlash", "\xC0\xAF", "\"\\xc0\\xaf\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        Shown{"Surrogate", "\xED\xA0\x80", "\"\\xed\\xa0\\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        Shown{"CutShort", "a\xE2\x80", "\"a\\xe2\\x80\"", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        Shown{"PastTheLastCharacter", "\xF4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\"",
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // Neighbours of the hidden ones stay as they are.
        Shown{"NoBreakSpaceAndEnDash", "\xC2\xA0\xE2\x80\x93", "\"\xC2\xA0\xE2\x80\x93\"", "\xC2\xA0\xE2\x80\x93"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace forms
