#include "scripted_runs.h"

#include <set>
#include <stdexcept>
#include <utility>

#include "core/types.h"

namespace e2e {

namespace {

void Require(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

const Rect kGridArea{0, 0, 300, 150};  // Tumbrik's jumping button stays in these rows

}  // namespace

Color FaceColor() {
  const forms::Rgb face = forms::ColorToRgb(forms::clBtnFace);
  return {face.r, face.g, face.b};
}

std::optional<Rect> InkIn(Session& session, ::Window window, const Rect& area) {
  return session.CaptureClient(window).InkBounds(area, FaceColor());
}

void PointAt(Session& session, ::Window window, const Rect& r) {
  const Rect c = session.ClientRect(window);
  session.MovePointer(c.x + r.x + r.w / 2, c.y + r.y + r.h / 2);
}

void PlayTumbrik(Session& session, ::Window window, std::chrono::milliseconds patience) {
  std::set<std::pair<int, int>> places;
  Require(WaitUntil(
              [&] {
                if (const auto at = InkIn(session, window, kGridArea)) places.insert({at->x, at->y});
                return places.size() >= 2;
              },
              patience),
          "the jumping button did not show up at two places");
  // It may jump away before a click lands: clicked again where it is seen until its caption
  // turns grey (no black pixel left inside its bevel).
  bool caught = false;
  for (int attempt = 0; attempt < 30 && !caught; ++attempt) {
    std::optional<Rect> at;
    Require(WaitUntil([&] { return (at = InkIn(session, window, kGridArea)).has_value(); }, patience),
            "the jumping button went away");
    PointAt(session, window, *at);
    session.Click();
    caught = WaitUntil(
        [&] {
          const auto now = InkIn(session, window, kGridArea);
          if (!now) return false;
          const Rect inside{now->x + 4, now->y + 4, now->w - 8, now->h - 8};
          return session.CaptureClient(window).CountDarkerThan(inside, 60) == 0;
        },
        std::chrono::milliseconds(700) + patience / 20);
  }
  Require(caught, "the jumping button never took a click");
  Require(session.Focus(window), "the window did not take the keyboard focus");
  session.Type("Tab Return");
}

void PlayLorvane(Session& session, ::Window window, std::chrono::milliseconds patience) {
  std::optional<Rect> at;
  const auto find = [&] {
    const Rect client = session.ClientRect(window);
    return (at = InkIn(session, window, {0, 0, client.w, client.h})).has_value();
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
                  if (find() && *at != before) return true;
                  const Rect c = session.ClientRect(window);
                  session.MovePointer(c.x + before.x + before.w / 2 + (nudge++ % 2),
                                      c.y + before.y + before.h / 2);
                  return false;
                },
                patience),
            "the button did not run from the pointer");
  }
  Require(session.Focus(window), "the window did not take the keyboard focus");
  session.Type("space");
}

void PlayErrorReport(Session& session, ::Window window, std::chrono::milliseconds patience) {
  PointAt(session, window, kThrowButton);
  session.Click();
  const auto box = session.WaitForWindow(kErrorReportTitle, patience);
  Require(box.has_value(), "no message box appeared");
  Require(session.Focus(*box), "the message box did not take the keyboard focus");
  session.Type("Return");
  Require(WaitUntil([&] { return !session.Viewable(*box); }, patience), "the message box stayed");
  PointAt(session, window, kCloseButton);
  session.Click();
}

}  // namespace e2e
