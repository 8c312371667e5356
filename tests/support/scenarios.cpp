// The programs' own rules, before X's headers define Button1 and Button2 as numbers.
#include "Lorvane.h"
#include "Unit1.h"
#include "scenarios.h"

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <utility>

#include "core/random.h"

namespace e2e {

namespace {

// Ends a play at the first step that fails, since the later steps build on the earlier ones.
void Require(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

}  // namespace

Picture XWindowUser::Look() { return session_.CaptureClient(window_); }

void XWindowUser::PointAt(int x, int y) {
  // The window's place is asked for at each move, so the pointer still lands right after the
  // window has moved on the screen.
  const Rect c = session_.ClientRect(window_);
  session_.MovePointer(c.x + x, c.y + y);
}

void XWindowUser::Click() { session_.Click(); }
bool XWindowUser::Focus() { return session_.Focus(window_); }
void XWindowUser::Type(const std::string& keys) { session_.Type(keys); }

Color ColorOf(forms::TColor color) {
  const forms::Rgb rgb = forms::ColorToRgb(color);
  return {rgb.r, rgb.g, rgb.b};
}

Color FaceColor() { return ColorOf(forms::clBtnFace); }

// An 80x30 rectangle at 10,10 with by 4 becomes 72x22 at 14,14.
Rect Inset(const Rect& r, int by) { return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

int OutlineCount(const Picture& p, const Rect& r, Color c) {
  int n = 0;
  for (int x = r.x; x < r.x + r.w; ++x) n += (p.At(x, r.y) == c) + (p.At(x, r.y + r.h - 1) == c);
  // The side columns leave out the first and last rows, whose corners the loop above has counted.
  // That keeps the total in step with Perimeter: a 72x22 outline has 2 * 72 + 2 * 20 = 184 pixels.
  for (int y = r.y + 1; y < r.y + r.h - 1; ++y) n += (p.At(r.x, y) == c) + (p.At(r.x + r.w - 1, y) == c);
  return n;
}

int Perimeter(const Rect& r) { return 2 * r.w + 2 * r.h - 4; }

bool ShowsFocus(const Picture& p, const Rect& button) {
  const Rect f = Inset(button, 4);
  // Every second pixel of a dotted outline is black, so half the perimeter is expected. For an
  // 80x30 button the outline has 184 pixels and counts from 88 to 96 pass; a solid black outline
  // fails just as a missing one does.
  return std::abs(OutlineCount(p, f, Color{0, 0, 0}) - Perimeter(f) / 2) <= 4;
}

Rect TumbrikCell(int cell) { return {CellLeft(cell), CellTop(cell), 80, 30}; }

TumbrikCellsSeen WatchTumbrikCells(const std::function<std::optional<Rect>()>& jumpingButton, std::size_t enough,
                                   std::chrono::milliseconds patience) {
  TumbrikCellsSeen seen;
  // The result of the wait is not passed on: when patience runs out, seen holds fewer than enough
  // cells and no offGrid, and the caller has to tell this from success by looking at both.
  WaitUntil(
      [&] {
        const std::optional<Rect> at = jumpingButton();
        if (!at) return false;
        int cell = 0;
        while (cell < 9 && TumbrikCell(cell) != *at) ++cell;
        // Reaching 9 means that no cell matched exactly. One such place ends the watch at once,
        // with the cells seen so far kept beside it.
        if (cell == 9) {
          seen.offGrid = at;
          return true;
        }
        seen.cells.insert(cell);
        return seen.cells.size() >= enough;
      },
      patience);
  return seen;
}

std::optional<Rect> CatchJumpingButton(WindowUser& user, int attempts, std::chrono::milliseconds patience) {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::optional<Rect> at;
    // The condition also stores the place, so at comes from the very capture that ended the wait.
    // If no ink shows within patience, the remaining attempts are given up.
    if (!WaitUntil([&] { return (at = user.Look().InkBounds(kTumbrikGrid, FaceColor())).has_value(); }, patience))
      break;
    user.PointAt(at->x + at->w / 2, at->y + at->h / 2);
    user.Click();
    std::optional<Rect> now;
    // The time allowed for the grey grows with patience: 10 s gives 700 + 500 = 1200 ms. If it
    // passes without grey, the click is taken as a miss and the next attempt looks for the button
    // anew.
    const bool grey = WaitUntil(
        [&] {
          const Picture p = user.Look();
          // The ink is located again at each look, because the button may have jumped before the
          // click landed. A single pixel with all channels below 60 inside the inset means the
          // caption is still black.
          now = p.InkBounds(kTumbrikGrid, FaceColor());
          return now && p.CountDarkerThan(Inset(*now, 4), 60) == 0;
        },
        std::chrono::milliseconds(700) + patience / 20);
    if (grey) return now;
  }
  return std::nullopt;
}

std::optional<Rect> CatchJumpingButton(Session& session, ::Window window, int attempts,
                                       std::chrono::milliseconds patience) {
  XWindowUser user(session, window);
  return CatchJumpingButton(user, attempts, patience);
}

Rect RunawayJump(const Rect& b, int outerWidth, int outerHeight) {
  // Each call uses up one draw of the generator, so it has to be made once per expected jump and
  // in the same order; an extra call would put later predictions out of step.
  const forms::TRect moved = RunawayStep({b.x, b.y, b.w, b.h}, forms::Random(4), outerWidth, outerHeight);
  return {moved.Left, moved.Top, moved.Width, moved.Height};
}

std::optional<Rect> InkIn(Session& session, ::Window window, const Rect& area) {
  return session.CaptureClient(window).InkBounds(area, FaceColor());
}

void PointAt(Session& session, ::Window window, const Rect& r) {
  const Rect c = session.ClientRect(window);
  session.MovePointer(c.x + r.x + r.w / 2, c.y + r.y + r.h / 2);
}

void PlayTumbrik(WindowUser& user, std::chrono::milliseconds patience) {
  std::set<std::pair<int, int>> places;
  Require(WaitUntil(
              [&] {
                // The set holds each corner once, so repeated looks at a button that stands still
                // do not count as a second place.
                if (const auto at = user.Look().InkBounds(kTumbrikGrid, FaceColor())) places.insert({at->x, at->y});
                return places.size() >= 2;
              },
              patience),
          "the jumping button did not show up at two places");
  // It may jump away before a click lands: clicked again where it is seen until it greys.
  const bool caught = CatchJumpingButton(user, 30, patience).has_value();
  Require(caught, "the jumping button never took a click");
  // Keys go to whichever window has the focus, so it is confirmed before anything is typed.
  Require(user.Focus(), "the window did not take the keyboard focus");
  user.Type("Tab Return");
}

void PlayTumbrik(Session& session, ::Window window, std::chrono::milliseconds patience) {
  XWindowUser user(session, window);
  PlayTumbrik(user, patience);
}

void PlayLorvane(WindowUser& user, std::chrono::milliseconds patience) {
  std::optional<Rect> at;
  // Searches the whole client area and leaves at empty when no ink shows, so *at may be read only
  // after find has returned true.
  const auto find = [&] {
    const Picture p = user.Look();
    return (at = p.InkBounds(p.Area(), FaceColor())).has_value();
  };
  Require(WaitUntil(find, patience), "the button did not show");
  for (int move = 0; move < 5; ++move) {
    const Rect before = *at;
    // The pointer goes over the button again at each look, one pixel to either side of its
    // middle: the window may still be on its way to its place, or the button may have jumped
    // back under a pointer that stands still.
    int nudge = 0;
    Require(WaitUntil(
                [&] {
                  // The order matters: find refreshes at before the comparison reads it. The wait
                  // succeeds only at a new place, which the next round takes as its before.
                  if (find() && *at != before) return true;
                  user.PointAt(before.x + before.w / 2 + (nudge++ % 2), before.y + before.h / 2);
                  return false;
                },
                patience),
            "the button did not run from the pointer");
  }
  Require(user.Focus(), "the window did not take the keyboard focus");
  user.Type("space");
}

void PlayLorvane(Session& session, ::Window window, std::chrono::milliseconds patience) {
  XWindowUser user(session, window);
  PlayLorvane(user, patience);
}

void PlayErrorReport(Session& session, ::Window window, std::chrono::milliseconds patience) {
  PointAt(session, window, kThrowButton);
  session.Click();
  const auto box = session.WaitForWindow(kErrorReportTitle, patience);
  Require(box.has_value(), "no message box appeared");
  Require(session.Focus(*box), "the message box did not take the keyboard focus");
  session.Type("Return");
  // Close is clicked only after the box has gone from view, so the click is not made while the box
  // is still up.
  Require(WaitUntil([&] { return !session.Viewable(*box); }, patience), "the message box stayed");
  PointAt(session, window, kCloseButton);
  session.Click();
}

std::vector<Subject> EveryProgram(const char* tumbrik, const char* lorvane, const char* errorReport) {
  // PlayTumbrik and PlayLorvane are overloaded; the type of Play::run selects the versions that
  // take a Session and a window.
  return {{tumbrik, {"Tumbrik", "Form1", &PlayTumbrik}},
          {lorvane, {"Lorvane", "MainForm", &PlayLorvane}},
          {errorReport, {"ErrorReport", "Errors", &PlayErrorReport}}};
}

}  // namespace e2e
