// The desktop programs when things go wrong around them: no X display to start on, the X server
// going away under them, termination signals, and an exception escaping a handler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "scenarios.h"
#include "x_session.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Subject {
  const char* name;
  const char* path;
  const char* title;   // as the program names itself in its messages
  const char* window;  // its main window's caption
};

void PrintTo(const Subject& s, std::ostream* os) { *os << s.name; }

const Subject kTumbrik{"Tumbrik", TUMBRIK, "Tumbrik", "Form1"};
const Subject kLorvane{"Lorvane", LORVANE, "Lorvane_1", "MainForm"};

// ---- No display ----

struct NoDisplay {
  const char* name;
  Subject subject;
  const char* display;         // null: DISPLAY unset
  const char* shown = nullptr;  // how the line shows it, when not as it is in quotes
};

void PrintTo(const NoDisplay& c, std::ostream* os) { *os << c.name; }

class WithoutADisplay : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(WithoutADisplay, SaysSoInOneLineNamingDisplayAndExitsWithOne) {
  const NoDisplay& c = GetParam();
  TempDir dir;
  const auto log = dir.Path() / "output";
  Program program({{c.subject.path}, {c.display ? std::string("DISPLAY=") + c.display : "DISPLAY"}, log, {}});
  EXPECT_EQ(program.WaitExit(), 1);
  const std::vector<std::string> lines = Lines(ReadFile(log));
  ASSERT_EQ(lines.size(), 1u) << ReadFile(log);
  EXPECT_THAT(lines[0], StartsWith(std::string(c.subject.title) + ": cannot open the X display"));
  EXPECT_THAT(lines[0], HasSubstr("set DISPLAY to a running X server"));
  if (c.shown) {
    EXPECT_THAT(lines[0], HasSubstr(c.shown));
  } else if (c.display && *c.display) {
    EXPECT_THAT(lines[0], HasSubstr(std::string("\"") + c.display + "\""));
  } else {
    EXPECT_THAT(lines[0], HasSubstr("DISPLAY is not set"));
  }
}

// Display 4093 is assumed free: Xvfb picks numbers from the bottom up.
INSTANTIATE_TEST_SUITE_P(Cases, WithoutADisplay,
                         ::testing::Values(NoDisplay{"TumbrikUnset", kTumbrik, nullptr},
                                           NoDisplay{"TumbrikNoServer", kTumbrik, ":4093"},
                                           NoDisplay{"LorvaneUnset", kLorvane, nullptr},
                                           NoDisplay{"LorvaneNoServer", kLorvane, ":4093"},
                                           NoDisplay{"LorvaneEmpty", kLorvane, ""},
                                           // Control characters are shown escaped, never raw.
                                           NoDisplay{"LorvaneNewline", kLorvane, "foo\nbar", "\"foo\\nbar\""},
                                           NoDisplay{"TumbrikEscape", kTumbrik, "\x1b[2J:0\t", "\"\\x1b[2J:0\\t\""},
                                           NoDisplay{"TumbrikQuote", kTumbrik, "a\"b\\", "\"a\\\"b\\\\\""},
                                           // A lone C1 byte (CSI), a right-to-left override and
                                           // a line separator: none reaches the terminal raw.
                                           NoDisplay{"TumbrikC1Byte", kTumbrik, ":0\x9b" "2J", "\":0\\x9b2J\""},
                                           NoDisplay{"LorvaneBidi", kLorvane, "a\xe2\x80\xae" "b", "\"a\\u202eb\""},
                                           NoDisplay{"LorvaneLineSeparator", kLorvane, "a\xe2\x80\xa8" "b",
                                                     "\"a\\u2028b\""}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Started by another name ----

// argv[0] is whatever the starter sets: the program names itself after its own file instead, in
// its messages and as its windows' class.
struct OtherName {
  const char* name;
  Subject subject;
  std::string argv0;
};

void PrintTo(const OtherName& c, std::ostream* os) { *os << c.name; }

class StartedByAnotherName : public ::testing::TestWithParam<OtherName> {};

// The program started through bash's exec -a, which sets argv[0].
Launch Renamed(const OtherName& c, std::vector<std::string> env, std::filesystem::path output) {
  return {{"/bin/bash", "-c", "exec -a \"$0\" \"$1\"", c.argv0, c.subject.path}, std::move(env), std::move(output), {}};
}

TEST_P(StartedByAnotherName, NamesItselfAfterItsFile) {
  const OtherName& c = GetParam();
  TempDir dir;
  const auto log = dir.Path() / "output";
  Program alone(Renamed(c, {"DISPLAY"}, log));
  EXPECT_EQ(alone.WaitExit(), 1);
  const std::vector<std::string> lines = Lines(ReadFile(log));
  ASSERT_EQ(lines.size(), 1u) << ReadFile(log);
  EXPECT_THAT(lines[0], StartsWith(std::string(c.subject.title) + ": cannot open the X display"));
  EXPECT_EQ(lines[0].find('\x1b'), std::string::npos);

  Session session;
  Program shown(Renamed(c, {"DISPLAY=" + session.DisplayName()}, dir.Path() / "shown"));
  const auto w = session.WaitForWindow(c.subject.window);
  ASSERT_TRUE(w) << "ended with " << shown.WaitExit(0ms).value_or(-1);
  EXPECT_EQ(session.WmClass(*w), std::string(c.subject.title) + "/" + c.subject.title);
}

// A text property of the window as it is stored, with its type's name.
std::pair<std::string, std::string> TextProperty(Display* display, ::Window w, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::pair<std::string, std::string> out;
  if (XGetWindowProperty(display, w, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 8) {
    char* typeName = XGetAtomName(display, type);
    out = {typeName, std::string(reinterpret_cast<const char*>(data), count)};
    XFree(typeName);
  }
  if (data) XFree(data);
  return out;
}

// A program file renamed in capitals of another alphabet: every letter after the first is
// lower-cased, and each name the window manager reads holds the title in that property's
// encoding (Latin-1 for the old ones, '?' where it has no letter).
TEST(RenamedFile, TitleLowerCasedInUnicodeAndTheIconNamesInTheirEncodings) {
  TempDir dir;
  const auto file = dir.Path() / "ЖУК.bin";
  std::filesystem::copy_file(kTumbrik.path, file);
  Session session;
  Program program({{file.string()}, {"DISPLAY=" + session.DisplayName()}, dir.Path() / "output", {}});
  const auto w = session.WaitForWindow("Form1");
  ASSERT_TRUE(w) << "ended with " << program.WaitExit(0ms).value_or(-1);
  EXPECT_EQ(session.WmClass(*w), "Жук/Жук");
  using Text = std::pair<std::string, std::string>;
  EXPECT_EQ(TextProperty(session.X(), *w, "_NET_WM_ICON_NAME"), Text("UTF8_STRING", "Жук"));
  EXPECT_EQ(TextProperty(session.X(), *w, "WM_ICON_NAME"), Text("STRING", "???"));
  EXPECT_EQ(TextProperty(session.X(), *w, "_NET_WM_NAME"), Text("UTF8_STRING", "Form1"));
  EXPECT_EQ(TextProperty(session.X(), *w, "WM_NAME"), Text("STRING", "Form1"));
}

INSTANTIATE_TEST_SUITE_P(Cases, StartedByAnotherName,
                         ::testing::Values(OtherName{"TumbrikNewlineAndColour", kTumbrik, "/x/Tum\nbrik\x1b[31m"},
                                           OtherName{"TumbrikTerminalTitle", kTumbrik, "\x1b]0;pwned\x07"},
                                           OtherName{"LorvaneEmpty", kLorvane, ""},
                                           OtherName{"LorvaneOtherProgram", kLorvane, "/usr/bin/Tumbrik"}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- A server that refuses the connection ----

// An authority file holding one cookie, as xauth writes it: family, address, display number,
// protocol name and cookie, each length first (two bytes, high byte first).
void WriteAuthority(const std::filesystem::path& file) {
  std::string entry("\x01\x00", 2);  // FamilyLocal (256)
  const auto field = [&](const std::string& bytes) {
    entry += static_cast<char>(bytes.size() >> 8);
    entry += static_cast<char>(bytes.size() & 0xFF);
    entry += bytes;
  };
  field("localhost");
  field("0");
  field("MIT-MAGIC-COOKIE-1");
  field("0123456789abcdef");
  std::ofstream(file, std::ios::binary) << entry;
}

class RefusedConnection : public ::testing::TestWithParam<Subject> {};

TEST_P(RefusedConnection, SaysTheServerRefusedItInOneLine) {
  const Subject& s = GetParam();
  TempDir dir;
  WriteAuthority(dir.Path() / "authority");
  // A server that admits only the holders of its cookie, its number written to its output.
  const auto serverOutput = dir.Path() / "server";
  Program server({{"Xvfb", "-displayfd", "1", "-auth", (dir.Path() / "authority").string(), "-nolisten", "tcp"},
                  {},
                  serverOutput,
                  {}});
  std::string number;
  ASSERT_TRUE(WaitUntil(
      [&] {
        // Its complaints about displays already taken come first, on the same output.
        for (const std::string& line : Lines(ReadFile(serverOutput))) {
          if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) number = line;
        }
        return !number.empty();
      },
      20s))
      << ReadFile(serverOutput);
  const auto log = dir.Path() / "output";
  Program program({{s.path}, {"DISPLAY=:" + number, "XAUTHORITY=/nonexistent"}, log, {}});
  EXPECT_EQ(program.WaitExit(), 1);
  const std::vector<std::string> lines = Lines(ReadFile(log));
  ASSERT_EQ(lines.size(), 1u) << ReadFile(log);
  EXPECT_THAT(lines[0], StartsWith(std::string(s.title) + ": the X server \":" + number + "\" refused the connection"));
  EXPECT_THAT(lines[0], HasSubstr("XAUTHORITY"));
  EXPECT_THAT(lines[0], ::testing::Not(HasSubstr("set DISPLAY")));
}

INSTANTIATE_TEST_SUITE_P(Programs, RefusedConnection, ::testing::Values(kTumbrik, kLorvane),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- No fonts ----

class WithoutFonts : public ::testing::TestWithParam<Subject> {};

TEST_P(WithoutFonts, SaysWhatIsMissingInOneLineAndExitsWithOne) {
  const Subject& s = GetParam();
  TempDir dir;
  const auto config = dir.Path() / "fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  const auto log = dir.Path() / "output";
  Session session({.windowManager = false});
  Program program({{s.path}, {"DISPLAY=" + session.DisplayName(), "FONTCONFIG_FILE=" + config.string()}, log, {}});
  EXPECT_EQ(program.WaitExit(), 1);
  const std::vector<std::string> lines = Lines(ReadFile(log));
  ASSERT_EQ(lines.size(), 1u) << ReadFile(log);
  EXPECT_THAT(lines[0], StartsWith(std::string(s.title) + ": no fonts"));
  EXPECT_THAT(lines[0], HasSubstr("install"));
  EXPECT_THAT(lines[0], HasSubstr("FONTCONFIG_FILE"));
}

// Only a symbol font (dingbats) installed: the program runs, its captions blank, and says why.
TEST_P(WithoutFonts, OfCyrillicLettersSaysSoAndRunsOn) {
  const Subject& s = GetParam();
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / "fonts");
  std::filesystem::create_symlink("/usr/share/fonts/opentype/urw-base35/D050000L.otf",
                                  dir.Path() / "fonts" / "D050000L.otf");
  const auto config = dir.Path() / "fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (dir.Path() / "fonts").string()
                        << "</dir><cachedir>" << (dir.Path() / "cache").string() << "</cachedir></fontconfig>\n";
  const auto log = dir.Path() / "output";
  Session session({.windowManager = false});
  Program program({{s.path}, {"DISPLAY=" + session.DisplayName(), "FONTCONFIG_FILE=" + config.string()}, log, {}});
  ASSERT_TRUE(session.WaitForWindow(s.window)) << ReadFile(log);
  ASSERT_TRUE(WaitUntil([&] { return !ReadFile(log).empty(); })) << "nothing said";
  std::this_thread::sleep_for(300ms);
  const std::vector<std::string> lines = Lines(ReadFile(log));
  ASSERT_EQ(lines.size(), 1u) << ReadFile(log);
  EXPECT_THAT(lines[0], StartsWith(std::string(s.title) + ": no installed font has Cyrillic letters"));
  EXPECT_THAT(lines[0], HasSubstr("install"));
  EXPECT_TRUE(program.Running());
}

// With no file descriptor left to open a font with, the line says so rather than blaming fonts.
TEST_P(WithoutFonts, ForWantOfFileDescriptorsSaysSo) {
  const Subject& s = GetParam();
  TempDir dir;
  const auto log = dir.Path() / "output";
  Session session({.windowManager = false});
  // Descriptors the test runner leaves open (ctest does) would take the few the limit allows:
  // they are closed first, so that the program starts with 0, 1 and 2 alone.
  const std::string script =
      "for fd in /proc/$$/fd/*; do n=${fd##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\"; done; "
      "ulimit -n 4 && exec \"$0\"";
  Program program({{"/bin/bash", "-c", script, s.path}, {"DISPLAY=" + session.DisplayName()}, log, {}});
  EXPECT_EQ(program.WaitExit(), 1);
  std::vector<std::string> ours;
  for (const std::string& line : Lines(ReadFile(log))) {
    if (line.starts_with(std::string(s.title) + ":")) ours.push_back(line);  // fontconfig adds its own
  }
  ASSERT_EQ(ours.size(), 1u) << ReadFile(log);
  EXPECT_THAT(ours[0], HasSubstr("may open no more files"));
  EXPECT_THAT(ours[0], HasSubstr("ulimit -n, is 4"));
}

INSTANTIATE_TEST_SUITE_P(Programs, WithoutFonts, ::testing::Values(kTumbrik, kLorvane),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Closed standard streams, and stray bytes ----

// Writes a byte into each pipe the program holds both ends of (its own, such as the one its
// signal handler wakes the loop with), as a stray writer could; returns how many took one.
int WriteIntoOwnPipesOf(pid_t pid) {
  std::map<std::string, std::vector<std::filesystem::path>> ends;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds)) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.rfind("pipe:", 0) == 0) ends[target].push_back(entry.path());
  }
  int written = 0;
  for (const auto& [pipe, paths] : ends) {
    if (paths.size() < 2) continue;
    const int opened = open(paths.front().c_str(), O_WRONLY | O_NONBLOCK);
    if (opened < 0) continue;
    written += write(opened, "x", 1) == 1;
    close(opened);
  }
  return written;
}

struct Streams {
  const char* name;
  Subject subject;
  bool closed;      // started with stdin, stdout and stderr closed
  bool strayBytes;  // bytes written into its pipes once its window shows
};

void PrintTo(const Streams& c, std::ostream* os) { *os << c.name; }

class Streamless : public ::testing::TestWithParam<Streams> {};

TEST_P(Streamless, ShowsItsWindowRunsOnAndStillEndsOnASignal) {
  const Streams& c = GetParam();
  TempDir dir;
  Session session;
  // A broken font set-up makes fontconfig write a warning on stderr at start.
  Launch launch{{c.subject.path}, {"DISPLAY=" + session.DisplayName(), "FONTCONFIG_FILE=/nonexistent"}, {}, {}};
  launch.closedStreams = c.closed;
  if (!c.closed) launch.output = dir.Path() / "output";
  Program program(launch);
  const auto w = session.WaitForWindow(c.subject.window);
  ASSERT_TRUE(w) << "ended with " << program.WaitExit(0ms).value_or(-1);
  ASSERT_TRUE(WaitUntil([&] { return InkIn(session, *w, {0, 0, 250, 150}).has_value(); }));
  if (c.strayBytes) {
    EXPECT_GT(WriteIntoOwnPipesOf(program.Pid()), 0);
  }
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(program.Running()) << "ended with " << program.WaitExit(0ms).value_or(-1);
  EXPECT_TRUE(session.Viewable(*w));
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitExit(), 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Cases, Streamless,
                         ::testing::Values(Streams{"TumbrikClosed", kTumbrik, true, false},
                                           Streams{"LorvaneClosed", kLorvane, true, false},
                                           Streams{"LorvaneClosedStrayBytes", kLorvane, true, true},
                                           Streams{"TumbrikStrayBytes", kTumbrik, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- A request the X server refuses ----

struct HugeSize {
  const char* name;
  Subject subject;
  int width, height;  // asked for, beyond what the server keeps a back buffer for
  Rect control;       // a control that shows at that size, in client coordinates
};

void PrintTo(const HugeSize& c, std::ostream* os) { *os << c.name; }

class RefusedBuffer : public ::testing::TestWithParam<HugeSize> {};

TEST_P(RefusedBuffer, DrawsWithoutOneAndRunsOn) {
  const HugeSize& c = GetParam();
  TempDir dir;
  const auto log = dir.Path() / "output";
  // No window manager, which would hold Tumbrik's size.
  Session session({.windowManager = false});
  Program program({{c.subject.path}, {"DISPLAY=" + session.DisplayName()}, log, {}});
  const auto w = session.WaitForWindow(c.subject.window);
  ASSERT_TRUE(w);
  const auto drawn = [&] {
    // The control's place on the screen: the window itself is far wider than the screen.
    const Rect at = session.ClientRect(*w);
    const Rect area{at.x + c.control.x - 2, at.y + c.control.y - 2, c.control.w + 4, c.control.h + 4};
    const Picture p = session.Capture(area);
    return p.InkBounds(area, FaceColor()) ==
           Rect{at.x + c.control.x, at.y + c.control.y, c.control.w, c.control.h};
  };
  ASSERT_TRUE(WaitUntil(drawn));
  for (const auto& [width, height] : {std::pair{c.width, c.height}, std::pair{400, 300}}) {
    session.RequestClientSize(*w, width, height);
    ASSERT_TRUE(WaitUntil([&] { return session.ClientRect(*w).w == width; }));
    EXPECT_TRUE(WaitUntil(drawn)) << "nothing drawn at " << width << " x " << height;
    ASSERT_TRUE(program.Running()) << "ended with " << program.WaitExit(0ms).value_or(-1) << ": " << ReadFile(log);
  }
  EXPECT_EQ(ReadFile(log), "");
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitExit(), 128 + SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedBuffer,
                         ::testing::Values(HugeSize{"TumbrikWide", kTumbrik, 32768, 250, {110, 160, 80, 30}},
                                           HugeSize{"LorvaneWide", kLorvane, 32768, 400, {198, 115, 60, 20}},
                                           HugeSize{"LorvaneTall", kLorvane, 600, 40000, {198, 115, 60, 20}}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- The X server goes away ----

class ServerGone : public ::testing::TestWithParam<Subject> {};

TEST_P(ServerGone, EndsWithStatusOneAndALineWithoutCrashing) {
  const Subject& s = GetParam();
  // Cores are allowed, so that a crash would leave one in the working folder.
  rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  rlimit before{};
  getrlimit(RLIMIT_CORE, &before);
  if (setrlimit(RLIMIT_CORE, &unlimited) != 0) {
    unlimited.rlim_cur = before.rlim_max;
    setrlimit(RLIMIT_CORE, &unlimited);
  }
  TempDir dir;
  const auto log = dir.Path() / "output";
  auto session = std::make_unique<Session>();
  Program program({{s.path}, {"DISPLAY=" + session->DisplayName()}, log, dir.Path()});
  const auto w = session->WaitForWindow(s.window);
  ASSERT_TRUE(w);
  // The program is busy with the display: its window painted (and, in Tumbrik, the timer ticks).
  ASSERT_TRUE(WaitUntil([&] { return InkIn(*session, *w, {0, 0, 200, 150}).has_value(); }));
  session->KillServer();
  const auto status = program.WaitExit();
  setrlimit(RLIMIT_CORE, &before);
  ASSERT_TRUE(status.has_value()) << "still running after the server went";
  EXPECT_EQ(program.TermSignal(), 0) << "ended by signal " << program.TermSignal();
  EXPECT_EQ(*status, 1);
  const std::vector<std::string> lines = Lines(ReadFile(log));
  ASSERT_EQ(lines.size(), 1u) << ReadFile(log);
  EXPECT_THAT(lines[0], StartsWith(std::string(s.title) + ": lost the connection to the X display"));
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    EXPECT_EQ(entry.path().filename(), "output") << "left behind: " << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ServerGone, ::testing::Values(kTumbrik, kLorvane),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Termination signals ----

struct Stop {
  const char* name;
  Subject subject;
  int signal;
  bool errorShown;  // sent while a message box runs its own loop
};

void PrintTo(const Stop& c, std::ostream* os) { *os << c.name; }

const Subject kErrorReport{"ErrorReport", ERROR_REPORT, kErrorReportTitle, "Errors"};

class Signalled : public ::testing::TestWithParam<Stop> {};

TEST_P(Signalled, ClosesItsWindowsAndExitsWith128PlusTheSignal) {
  const Stop& c = GetParam();
  TempDir dir;
  const auto log = dir.Path() / "output";
  Session session;
  Program program({{c.subject.path}, {"DISPLAY=" + session.DisplayName()}, log, {}});
  const auto w = session.WaitForWindow(c.subject.window);
  ASSERT_TRUE(w);
  ASSERT_TRUE(WaitUntil([&] { return InkIn(session, *w, {0, 0, 250, 150}).has_value(); }));
  if (c.errorShown) {
    PointAt(session, *w, kThrowButton);
    session.Click();
    ASSERT_TRUE(session.WaitForWindow(kErrorReportTitle));
  }
  program.Signal(c.signal);
  // The program unmaps and destroys its windows itself before it exits.
  EXPECT_EQ(program.WaitExit(), 128 + c.signal);
  EXPECT_EQ(program.TermSignal(), 0);
  const std::string output = ReadFile(log);
  if (c.errorShown) {
    EXPECT_EQ(Lines(output).size(), 1u) << output;  // the error's own line, nothing more
  } else {
    EXPECT_EQ(output, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Signalled,
                         ::testing::Values(Stop{"TumbrikTerm", kTumbrik, SIGTERM, false},
                                           Stop{"TumbrikInt", kTumbrik, SIGINT, false},
                                           Stop{"LorvaneTerm", kLorvane, SIGTERM, false},
                                           Stop{"LorvaneInt", kLorvane, SIGINT, false},
                                           Stop{"TermDuringTheMessageBox", kErrorReport, SIGTERM, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- An exception escaping a handler ----

struct Dismissal {
  const char* name;
  const char* keys;  // typed into the message box, or null to click its button
  bool closeBox = false;
};

void PrintTo(const Dismissal& d, std::ostream* os) { *os << d.name; }

class ErrorReport : public ::testing::TestWithParam<Dismissal> {};

TEST_P(ErrorReport, ShowsTheMessageKeepsTimersRunningAndRunsOnOnceDismissed) {
  TempDir dir;
  const auto log = dir.Path() / "output";
  Session session;
  Program program({{ERROR_REPORT}, {"DISPLAY=" + session.DisplayName()}, log, {}});
  const auto w = session.WaitForWindow("Errors");
  ASSERT_TRUE(w);
  ASSERT_TRUE(WaitUntil([&] { return InkIn(session, *w, kThrowButton) == kThrowButton; }));

  PointAt(session, *w, kThrowButton);
  session.Click();
  const auto box = session.WaitForWindow(kErrorReportTitle);
  ASSERT_TRUE(box) << "no message box appeared";
  EXPECT_NE(*box, *w);
  // The message on stderr, as one line naming the program.
  EXPECT_TRUE(WaitUntil([&] {
    return ReadFile(log) == std::string(kErrorReportTitle) +
                                ": The handler failed on purpose: nothing was changed.\n";
  })) << ReadFile(log);
  // The box shows text, the red error sign and an OK button with the default frame.
  Picture shown = session.CaptureClient(*box);
  const Rect boxArea = shown.Area();
  EXPECT_GT(shown.CountDarkerThan({56, 0, boxArea.w - 56, boxArea.h - 45}, 100), 100) << "no message text";
  int red = 0;
  for (int y = 12; y < 44; ++y) {
    for (int x = 12; x < 44; ++x) red += shown.At(x, y) == Color{255, 0, 0};
  }
  EXPECT_GT(red, 200) << "no error sign";
  const Rect ok{(boxArea.w - 75) / 2, boxArea.h - 35, 75, 23};
  EXPECT_EQ(shown.InkBounds({0, boxArea.h - 45, boxArea.w, 45}, FaceColor()), ok);

  // The program's timer runs on while the box waits: the ticker keeps moving.
  std::set<int> tickerPlaces;
  EXPECT_TRUE(WaitUntil([&] {
    if (const auto t = InkIn(session, *w, kTickerRow)) tickerPlaces.insert(t->x);
    return tickerPlaces.size() >= 3;
  })) << "the timer stopped while the message was shown";

  const Dismissal& d = GetParam();
  if (d.closeBox) {
    session.CloseBox(*box);
  } else if (d.keys) {
    ASSERT_TRUE(session.Focus(*box));
    session.Type(d.keys);
  } else {
    const Rect c = session.ClientRect(*box);
    session.MovePointer(c.x + ok.x + ok.w / 2, c.y + ok.y + ok.h / 2);
    session.Click();
  }
  EXPECT_TRUE(WaitUntil([&] { return !session.Viewable(*box); })) << "the box stayed";
  ASSERT_TRUE(program.Running()) << "ended with " << program.WaitExit(0ms).value_or(-1) << ": "
                                 << ReadFile(log);

  // The program runs on: a second error is reported the same way, then Close closes it.
  PointAt(session, *w, kThrowButton);
  session.Click();
  const auto again = session.WaitForWindow(kErrorReportTitle);
  ASSERT_TRUE(again);
  ASSERT_TRUE(session.Focus(*again));
  session.Type("Escape");
  ASSERT_TRUE(WaitUntil([&] { return !session.Viewable(*again); }));
  PointAt(session, *w, kCloseButton);
  session.Click();
  EXPECT_EQ(program.WaitExit(), 0);
  EXPECT_EQ(Lines(ReadFile(log)).size(), 2u) << ReadFile(log);
}

// A window that cannot be built is shown in a message box as well as on stderr: a program
// started from a menu has nobody reading its stderr. The program ends with 1 once it is closed.
TEST(BrokenLayout, IsShownInAMessageBoxAndTheProgramEndsWithOneOnceItCloses) {
  TempDir dir;
  const auto log = dir.Path() / "output";
  Session session;
  Program program({{BAD_LAYOUT}, {"DISPLAY=" + session.DisplayName()}, log, {}});
  const auto box = session.WaitForWindow("bad_layout");
  ASSERT_TRUE(box) << "no message box: " << ReadFile(log);
  const std::string line =
      "bad_layout: cannot create a window: layout TERRORFORM, line 9: unknown field Lamp: TErrorForm publishes no field "
      "of that name\n";
  EXPECT_TRUE(WaitUntil([&] { return ReadFile(log) == line; })) << ReadFile(log);
  EXPECT_GT(session.CaptureClient(*box).CountDarkerThan({56, 0, 400, 40}, 100), 100) << "no message text";
  EXPECT_TRUE(program.Running()) << "ended before the user saw the message";
  ASSERT_TRUE(session.Focus(*box));
  session.Type("Return");
  EXPECT_EQ(program.WaitExit(), 1);
}

// std::terminate with an exception in flight says what ended the program through the layer's
// handler (libstdc++'s own would name the exception's type, and bring the demangler with it),
// then aborts.
TEST(Terminate, SaysWhatEndedTheProgramAndAborts) {
  TempDir dir;
  const auto log = dir.Path() / "output";
  Session session;
  // No core file of the abort, for this process's limit passes to the program.
  rlimit before{};
  getrlimit(RLIMIT_CORE, &before);
  rlimit none{0, before.rlim_max};
  setrlimit(RLIMIT_CORE, &none);
  Program program({{TERMINATE}, {"DISPLAY=" + session.DisplayName()}, log, dir.Path()});
  setrlimit(RLIMIT_CORE, &before);
  ASSERT_TRUE(program.WaitExit().has_value()) << ReadFile(log);
  EXPECT_EQ(program.TermSignal(), SIGABRT);
  EXPECT_EQ(ReadFile(log), "terminate called after throwing an exception\n  what():  thrown where nothing may catch it\n");
}

INSTANTIATE_TEST_SUITE_P(Ways, ErrorReport,
                         ::testing::Values(Dismissal{"Enter", "Return"}, Dismissal{"Space", "space"},
                                           Dismissal{"ClickOk", nullptr},
                                           Dismissal{"CloseBox", nullptr, true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace e2e
