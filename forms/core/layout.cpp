/*
 * Parses the text of a layout into a tree of objects, properties and values by recursive descent,
 * straight from the characters with no separate token stage. ReadLayout starts a Reader, whose
 * ReadFile reads exactly one root object; ReadObject calls itself for nested components and
 * ReadValue for properties. They all advance the shared pos_ and line_, which must stay in step
 * because Fail reports line_. The first fault throws ELayoutError. Names and values are checked
 * here only for their form, and their meaning is left to the builder.
 */
#include "layout.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include "utf8.h"

namespace forms {

// A line of 0 means the fault belongs to no line, and the message then leaves the number out.
ELayoutError::ELayoutError(const std::string& resource, int line, const std::string& what)
    : std::runtime_error("layout " + resource + (line > 0 ? ", line " + std::to_string(line) : "") +
                         ": " + what),
      resource_(resource),
      line_(line),
      detail_(what) {}

namespace {

// The cast matters for bytes above 0x7F, such as those of UTF-8 text: where char is signed they
// are negative, which isalpha does not accept.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

// Holds a view of the text and a reference to the resource name, so both must outlive it.
class Reader {
 public:
  Reader(std::string_view text, const std::string& resource) : s_(text), resource_(resource) {}

  LayoutObject ReadFile() {
    SkipSpace();
    if (AtEnd()) Fail("expected a window object such as `Form1: TForm1 {`, found the end of the text");
    LayoutObject root = ReadObject(1);
    SkipSpace();
    if (!AtEnd()) Fail("expected the end of the layout after the window's closing `}`, found " + Found());
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw ELayoutError(resource_, line_, what); }

  bool AtEnd() const { return pos_ >= s_.size(); }
  // The zero returned at the end matches no character the grammar looks for, so callers can
  // compare without testing for the end first.
  char Peek() const { return AtEnd() ? '\0' : s_[pos_]; }

  // Describes what stands at pos_ without consuming it: a whole word, a single printable
  // character, or a byte in hexadecimal, so that 0xC3 is shown as `byte 0xC3`.
  std::string Found() const {
    if (AtEnd()) return "the end of the text";
    const char c = Peek();
    if (IsIdentStart(c)) {
      std::size_t e = pos_;
      while (e < s_.size() && IsIdentChar(s_[e])) ++e;
      return "`" + std::string(s_.substr(pos_, e - pos_)) + "`";
    }
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      static const char* hex = "0123456789ABCDEF";
      const auto u = static_cast<unsigned char>(c);
      return std::string("byte 0x") + hex[u >> 4] + hex[u & 15];
    }
    return std::string("`") + c + "`";
  }

  // The one place where lines are counted. A comment is skipped up to its newline, not past it, so
  // the next turn of the loop counts that line.
  void SkipSpace() {
    while (!AtEnd()) {
      const char c = Peek();
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '#') {
        while (!AtEnd() && Peek() != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  std::string ReadIdent(const char* what) {
    SkipSpace();
    if (!IsIdentStart(Peek())) Fail(std::string("expected ") + what + ", found " + Found());
    const std::size_t start = pos_;
    while (!AtEnd() && IsIdentChar(Peek())) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  void Expect(char c, const char* what) {
    SkipSpace();
    if (Peek() != c) Fail(std::string("expected ") + what + ", found " + Found());
    ++pos_;
  }

  // The root has depth 1, so a ninth level fails. The limit also bounds the recursion, whatever
  // the text holds.
  LayoutObject ReadObject(int depth) {
    if (depth > kMaxLayoutDepth)
      Fail("objects nested deeper than " + std::to_string(kMaxLayoutDepth) + " levels");
    LayoutObject obj;
    SkipSpace();
    obj.line = line_;
    obj.name = ReadIdent("an object name");
    Expect(':', "`:` between the object's name and its class");
    obj.className = ReadIdent("a class name after `:`");
    Expect('{', "`{` to open the object's body");
    // Kept apart, so a property and a component of one object may share a name; only a repeat
    // within the same kind is an error.
    std::set<std::string> propertyNames, childNames;
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("expected `}` to close object " + obj.name + " (opened on line " +
                        std::to_string(obj.line) + "), found the end of the text");
      if (Peek() == '}') {
        ++pos_;
        return obj;
      }
      // A property and a component both begin with an identifier, and only the character after it
      // tells them apart. For a component the reader goes back and lets ReadObject read the name
      // again; line_ goes back too, or newlines in between would count twice.
      const std::size_t mark = pos_;
      const int markLine = line_;
      const std::string first = ReadIdent("a property, a component or `}`");
      SkipSpace();
      if (Peek() == ':') {
        pos_ = mark;
        line_ = markLine;
        LayoutObject child = ReadObject(depth + 1);
        if (!childNames.insert(child.name).second) {
          // Reading the child moved line_ to its closing brace; the error should point at its
          // start.
          line_ = child.line;
          Fail("component " + child.name + " is declared twice");
        }
        obj.children.push_back(std::move(child));
        continue;
      }
      LayoutProperty prop;
      prop.line = markLine;
      prop.name = first;
      while (Peek() == '.') {
        ++pos_;
        // ReadIdent would skip blanks, so this test is what rejects a space straight after the
        // dot.
        if (!IsIdentStart(Peek())) Fail("expected a property name after `.`, found " + Found());
        prop.name += "." + ReadIdent("a property name after `.`");
      }
      Expect('=', ("`=` after property " + prop.name).c_str());
      prop.value = ReadValue();
      if (!propertyNames.insert(prop.name).second) {
        line_ = prop.line;
        Fail("property " + prop.name + " of " + obj.name + " is set twice");
      }
      obj.properties.push_back(std::move(prop));
    }
  }

  // The first character settles the kind. `[]` is a valid empty set, while `[a,]` fails because an
  // identifier must follow each comma.
  LayoutValue ReadValue() {
    SkipSpace();
    LayoutValue v;
    v.line = line_;
    const char c = Peek();
    if (c == '"') {
      v.kind = LayoutValue::Kind::String;
      v.text = ReadString();
    } else if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c))) {
      v.kind = LayoutValue::Kind::Number;
      v.number = ReadInteger();
    } else if (c == '[') {
      v.kind = LayoutValue::Kind::Set;
      ++pos_;
      SkipSpace();
      if (Peek() == ']') {
        ++pos_;
        return v;
      }
      for (;;) {
        v.items.push_back(ReadIdent("a set member (an identifier)"));
        SkipSpace();
        if (Peek() == ']') {
          ++pos_;
          return v;
        }
        Expect(',', "`,` or `]` in a set");
      }
    } else if (IsIdentStart(c)) {
      v.kind = LayoutValue::Kind::Identifier;
      v.text = ReadIdent("a value");
    } else {
      Fail("expected a value (a number, a \"string\", an identifier or a [set]), found " + Found());
    }
    return v;
  }

  std::int32_t ReadInteger() {
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') {
      negative = Peek() == '-';
      ++pos_;
    }
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) Fail("expected digits, found " + Found());
    std::int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(Peek()))) {
      value = value * 10 + (Peek() - '0');
      // Tested at every digit, so the 64-bit value cannot overflow however long the number is. The
      // limit is 2147483648, one above the largest positive value, to let -2147483648 through; the
      // test after the sign is applied rejects the positive one.
      if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
        Fail("integer out of the 32-bit signed range");
      ++pos_;
    }
    // Catches a number that runs into letters, such as `12px`.
    if (IsIdentChar(Peek())) Fail("expected a number, found digits followed by " + Found());
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) Fail("integer out of the 32-bit signed range");
    return static_cast<std::int32_t>(value);
  }

  std::string ReadString() {
    ++pos_;  // opening quote
    std::string out;
    for (;;) {
      // Since no string crosses a line, line_ needs no counting in here.
      if (AtEnd() || Peek() == '\n') Fail("unterminated string: expected a closing `\"` on the same line");
      const char c = Peek();
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c == '\\') {
        ++pos_;
        switch (Peek()) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          default: Fail("unknown escape in a string: expected \\\" \\\\ \\n or \\t, found " + Found());
        }
        ++pos_;
        continue;
      }
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') Fail("control character in a string: " + Found());
      // Decodes one whole character at a time and copies its bytes unchanged, so a broken sequence
      // is found where it starts.
      const std::optional<Decoded> ch = DecodeUtf8(s_.substr(pos_));
      if (!ch) Fail("string is not valid UTF-8 (" + Found() + ")");
      out.append(s_.substr(pos_, ch->length));
      pos_ += ch->length;
    }
  }

  std::string_view s_;
  const std::string& resource_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

LayoutObject ReadLayout(std::string_view text, const std::string& resource) {
  return Reader(text, resource).ReadFile();
}

// Strings are quoted but not escaped again, so the result is for messages and not for reading
// back.
std::string DescribeValue(const LayoutValue& value) {
  switch (value.kind) {
    case LayoutValue::Kind::Number: return std::to_string(value.number);
    case LayoutValue::Kind::String: return "\"" + value.text + "\"";
    case LayoutValue::Kind::Identifier: return value.text;
    case LayoutValue::Kind::Set: {
      std::string out = "[";
      for (std::size_t i = 0; i < value.items.size(); ++i) out += (i ? ", " : "") + value.items[i];
      return out + "]";
    }
  }
  return {};
}

}  // namespace forms
