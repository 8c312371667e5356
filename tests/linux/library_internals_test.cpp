// The Linux backend's speed-ups that lean on FLTK's and Xlib's internals (docs/performance.md,
// "Library internals"), each checked against the libraries as built with: when a library changes
// under one, its test here fails and names what to look at. On a private X server.
#include <gtest/gtest.h>  // before Xlib, whose None macro it would not survive

#define FL_INTERNALS  // Fl_X, FLTK's record of a window's native windows
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fltk/process.h"
#include "x_session.h"

// FLTK's input context, made when it has opened an input method (Fl_x.cxx).
extern XIC fl_xim_ic;
// The current font's Xft font (fl_font_xft.cxx).
extern void* fl_xftfont;

namespace {

// The atom names for which Xlib had to ask the server while recording: FLTK's calls resolve to
// this definition, which hands them on to Xlib's and sees whether a request went out.
bool recording = false;
std::vector<std::string> askedOfTheServer;

// Xft fonts closed while counting.
bool countingCloses = false;
int fontsClosed = 0;

}  // namespace

extern "C" void XftFontClose(Display* display, XftFont* font) {
  using Real = void (*)(Display*, XftFont*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XftFontClose"));
  if (countingCloses) ++fontsClosed;
  real(display, font);
}

extern "C" Atom XInternAtom(Display* display, const char* name, Bool onlyIfExists) {
  using Real = Atom (*)(Display*, const char*, Bool);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XInternAtom"));
  const unsigned long before = XNextRequest(display);
  const Atom atom = real(display, name, onlyIfExists);
  if (recording && XNextRequest(display) != before) askedOfTheServer.emplace_back(name);
  return atom;
}

namespace {

class LibraryInternals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new e2e::Session({.windowManager = false});
    setenv("DISPLAY", session_->DisplayName().c_str(), 1);
    recording = true;
    opened_ = forms::fltk::OpenDisplay("library_internals_tests");
    recording = false;
  }
  // The display closed before its server goes, which would otherwise outlive the test.
  static void TearDownTestSuite() {
    if (opened_) fl_close_display();
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(opened_); }

  static inline e2e::Session* session_ = nullptr;
  static inline bool opened_ = false;
};

TEST_F(LibraryInternals, FltkOpensNoInputMethod) {
  EXPECT_EQ(fl_xim_ic, nullptr)
      << "FLTK opened an input method: the backend's XOpenIM (process.cpp) no longer takes the place "
         "of Xlib's, or FLTK opens it another way; the start pays for it again";
}

TEST_F(LibraryInternals, FltkAsksForNoAtomTheBackendDidNotAskForAtOnce) {
  std::string names;
  for (const std::string& name : askedOfTheServer) names += name + " ";
  EXPECT_TRUE(askedOfTheServer.empty())
      << "FLTK asked the server for atoms one at a time: " << names
      << "- add them to kAtomsAskedAtStart (process.cpp)";
}

TEST_F(LibraryInternals, FltkKeepsADoubleWindowsBackBufferInItsNativeRecord) {
  // The backend paints a new window's first frame straight onto it and makes the back buffer at
  // the next paint, and forgets a buffer the server refused, through Fl_X's xid and other_xid
  // (window.cpp).
  Fl_Double_Window window(0, 0, 100, 80);
  window.end();
  window.show();
  Fl_X* native = Fl_X::i(&window);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(native->xid, fl_xid(&window)) << "Fl_X::xid is no longer the window";
  EXPECT_EQ(native->other_xid, 0u) << "a back buffer before the first paint";
  // Painted once the server has exposed it.
  for (int i = 0; i < 100 && native->wait_for_expose; ++i) Fl::wait(0.05);
  ASSERT_FALSE(native->wait_for_expose) << "the window was never exposed";
  window.damage(FL_DAMAGE_ALL);
  Fl::flush();
  XSync(fl_display, False);
  EXPECT_NE(native->other_xid, 0u) << "Fl_Double_Window no longer keeps its back buffer in Fl_X::other_xid";
  window.hide();
}

TEST_F(LibraryInternals, FltkLeavesTheFontsOfARenamedFaceOpenForTheTrialFaceToClose) {
  // A caption is measured on a trial face whose fonts the backend closes itself (font.cpp): FLTK
  // must show the current font as fl_xftfont, and must not close a face's fonts when the face is
  // renamed, or they would be closed twice.
  constexpr Fl_Font kFace = FL_FREE_FONT + 1;
  Fl::set_font(kFace, " DejaVu Sans");
  fl_font(kFace, 17);
  auto* font = static_cast<XftFont*>(fl_xftfont);
  ASSERT_NE(font, nullptr) << "fl_xftfont is no longer the current font's Xft font";
  EXPECT_GE(font->ascent + font->descent, 17) << "fl_xftfont is not the font just made current";
  countingCloses = true;
  Fl::set_font(kFace, "");
  countingCloses = false;
  EXPECT_EQ(fontsClosed, 0) << "FLTK closed the fonts of a face it renamed: TrialFace (font.cpp) would close them twice";
  countingCloses = true;
  XftFontClose(fl_display, font);  // FLTK's, which it forgot; the count sees it
  countingCloses = false;
  EXPECT_EQ(fontsClosed, 1);
}

}  // namespace

// The backend's library holds a program's main: this test brings its own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
