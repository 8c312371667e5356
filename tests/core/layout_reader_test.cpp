/*
 * Feeds layout text straight to ReadLayout, with no desktop or window, and checks the tree of
 * objects it returns, along with the text's line numbers, counted from 1. Well-formed text is
 * checked field by field. Malformed text comes from a table whose rows run as separate tests, each
 * expecting an ELayoutError. ReadLayout's second argument is the resource name, which such an
 * error carries.
 */
#include <gtest/gtest.h>

#include "core/layout.h"
#include "fixture.h"

using namespace forms;

TEST(LayoutReader, ReadsObjectsPropertiesAndEveryKindOfValue) {
  const LayoutObject root = ReadLayout(R"(# a comment line
Main: TMain {   # trailing comment
  Caption = "Нажми \"меня\"\\ \t!"
  Left = -12
  Top = +7
  Icons = [a, b_2 ,c]
  Empty = []
  Font.Name = "Sans"
  Style = bsSingle
  Child: TButton {
    Width = 2147483647
    Height = -2147483648
  }
}
)",
                                       "TMAIN");
  EXPECT_EQ(root.name, "Main");
  EXPECT_EQ(root.className, "TMain");
  EXPECT_EQ(root.line, 2);
  // ASSERT stops the test here on a wrong size, since the checks below index the vector. Font.Name
  // counts as one property under its dotted name, and Child goes to children instead.
  ASSERT_EQ(root.properties.size(), 7u);
  EXPECT_EQ(root.properties[0].value.kind, LayoutValue::Kind::String);
  EXPECT_EQ(root.properties[0].value.text, "Нажми \"меня\"\\ \t!");
  EXPECT_EQ(root.properties[1].value.number, -12);
  EXPECT_EQ(root.properties[2].value.number, 7);
  EXPECT_EQ(root.properties[3].value.items, (std::vector<std::string>{"a", "b_2", "c"}));
  EXPECT_EQ(root.properties[4].value.kind, LayoutValue::Kind::Set);
  EXPECT_TRUE(root.properties[4].value.items.empty());
  EXPECT_EQ(root.properties[5].name, "Font.Name");
  EXPECT_EQ(root.properties[6].value.kind, LayoutValue::Kind::Identifier);
  EXPECT_EQ(root.properties[6].line, 9);
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].name, "Child");
  EXPECT_EQ(root.children[0].properties[0].value.number, INT32_MAX);
  EXPECT_EQ(root.children[0].properties[1].value.number, INT32_MIN);
}

TEST(LayoutReader, ReadsTheFixture) {
  const LayoutObject root = ReadLayout(kFixtureLayout, "TFIXTUREFORM");
  EXPECT_EQ(root.children.size(), 4u);
  EXPECT_EQ(root.properties.front().name, "Left");
}

struct Malformed {
  const char* text;
  int line;
  const char* message;  // a part of the error's description
  // Prints the text escaped, so that rows with control characters or broken UTF-8 stay legible in
  // the test output.
  friend void PrintTo(const Malformed& m, std::ostream* os) { *os << testing::PrintToString(m.text); }
};

class LayoutReaderErrors : public testing::TestWithParam<Malformed> {};

TEST_P(LayoutReaderErrors, NameTheResourceTheLineAndWhatWasExpected) {
  const Malformed& c = GetParam();
  // A try block instead of EXPECT_THROW, because the error's own fields are checked; FAIL also
  // leaves the test if nothing was thrown.
  try {
    ReadLayout(c.text, "TBROKEN");
    FAIL() << "accepted: " << c.text;
  } catch (const ELayoutError& e) {
    EXPECT_EQ(e.Resource(), "TBROKEN");
    EXPECT_EQ(e.Line(), c.line) << e.what();
    EXPECT_NE(e.Detail().find(c.message), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("TBROKEN"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayoutReaderErrors,
    testing::Values(
        Malformed{"", 1, "expected a window object"},
        Malformed{"# only a comment\n", 2, "expected a window object"},
        Malformed{"Form1 TForm1 {}", 1, "expected `:`"},
        Malformed{"Form1: {}", 1, "expected a class name"},
        Malformed{"Form1: TForm1 }", 1, "expected `{`"},
        Malformed{"Form1: TForm1 {\n  Left = 1\n", 3, "expected `}` to close object Form1 (opened on line 1)"},
        Malformed{"Form1: TForm1 {\n  Left 1\n}", 2, "expected `=` after property Left"},
        Malformed{"Form1: TForm1 {\n  Left =\n}", 3, "expected a value"},
        Malformed{"Form1: TForm1 {\n  Left = 12abc\n}", 2, "digits followed by `abc`"},
        Malformed{"Form1: TForm1 {\n  Left = 2147483648\n}", 2, "32-bit signed range"},
        Malformed{"Form1: TForm1 {\n  Left = -2147483649\n}", 2, "32-bit signed range"},
        Malformed{"Form1: TForm1 {\n  Left = 99999999999999999999999\n}", 2, "32-bit signed range"},
        Malformed{"Form1: TForm1 {\n  Caption = \"open\n}", 2, "unterminated string"},
        Malformed{"Form1: TForm1 {\n  Caption = \"bad \\q\"\n}", 2, "unknown escape"},
        Malformed{"Form1: TForm1 {\n  Caption = \"\xC3\x28\"\n}", 2, "not valid UTF-8"},
        Malformed{"Form1: TForm1 {\n  Caption = \"\xED\xA0\x80\"\n}", 2, "not valid UTF-8"},
        Malformed{"Form1: TForm1 {\n  Caption = \"\xE0\x80\xAF\"\n}", 2, "not valid UTF-8"},
        Malformed{"Form1: TForm1 {\n  Caption = \"a\x01\"\n}", 2, "control character"},
        Malformed{"Form1: TForm1 {\n  Icons = [a b]\n}", 2, "expected `,` or `]`"},
        Malformed{"Form1: TForm1 {\n  Icons = [a,]\n}", 2, "expected a set member"},
        Malformed{"Form1: TForm1 {\n  Font. = 1\n}", 2, "expected a property name after `.`"},
        Malformed{"Form1: TForm1 {\n  Left = 1\n  Left = 2\n}", 3, "property Left of Form1 is set twice"},
        Malformed{"Form1: TForm1 {\n  B: TButton {}\n  B: TButton {}\n}", 3, "component B is declared twice"},
        Malformed{"Form1: TForm1 {}\nForm2: TForm2 {}", 2, "expected the end of the layout"},
        Malformed{"Form1: TForm1 {\n  @ = 1\n}", 2, "found `@`"},
        Malformed{"Form1: TForm1 {\n  \x7F = 1\n}", 2, "byte 0x7F"},
        Malformed{"A:T{B:T{C:T{D:T{E:T{F:T{G:T{H:T{I:T{}}}}}}}}}", 1, "nested deeper than 8"}));

TEST(LayoutReader, DeepNestingFailsWithoutExhaustingTheStack) {
  // None of the 100000 objects is closed, so the depth limit has to act on the way down; a reader
  // that recursed first and checked later could overflow the stack and end the whole test run.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "A:T{";
  EXPECT_THROW(ReadLayout(deep, "TDEEP"), ELayoutError);
}
