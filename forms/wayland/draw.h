// Drawing on a surface's buffer: rectangles on whole buffer pixels, the traffic light's circles,
// and captions in the interface font.
//
// cairo with its FreeType back end (fonts found through fontconfig) draws it, with cairo's own
// simple text calls: the captions are short lines of Cyrillic and Latin letters, which need no
// shaping, so pango (and with it GLib, HarfBuzz and FriBidi) would add start-up time and memory
// for nothing the programs show (docs/performance.md, "On Wayland").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"
#include "density.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace forms {
class Backend;
class TShape;
}  // namespace forms

namespace forms::wayland {

// Every length is in logical pixels; the canvas puts them on buffer pixels at its scale.
class Canvas {
 public:
  Canvas(std::uint32_t* pixels, int width, int height, int scale);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int Scale() const { return scale_; }

  void Fill(const TRect& r, Rgb c);
  // A one-pixel outline inside r.
  void Outline(const TRect& r, Rgb c);
  // The classic focus rectangle: every other pixel of the outline inside r. At a whole scale a
  // dot is a logical pixel. At a fractional one a logical pixel is one output pixel wide here and
  // two there, and the dots would be as uneven: the outline is then one output pixel wide,
  // dotted every other output pixel, as the browser draws it at such a density.
  void FocusDots(const TRect& r, Rgb c);
  void Ellipse(const TRect& r, bool fill, Rgb c, int pen);
  void Line(Integer x0, Integer y0, Integer x1, Integer y1, int pen, Rgb c);
  // The caption centred in r at size (a pixel height of the characters), cut at r's edges.
  void Caption(const std::string& utf8, int size, const TRect& r, Rgb c);
  // Text from the top-left of r, wrapped at r's width on spaces, lineHeight apart.
  void Paragraph(const std::string& utf8, int size, const TRect& r, Rgb c);
  // Only r is drawn on until Unclip.
  void Clip(const TRect& r);
  void Unclip();
  // Every rectangle from here on is taken from (x, y): a window's client area inside the frame
  // the backend draws.
  void SetOrigin(Integer x, Integer y) {
    ox_ = x;
    oy_ = y;
  }

 private:
  TRect At(const TRect& r) const { return {r.Left + ox_, r.Top + oy_, r.Width, r.Height}; }
  Integer ox_ = 0, oy_ = 0;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  int scale_;
};

// A shape of the form (the traffic light's circles), as the window paints it under its buttons:
// the brush inside, the pen inside the box.
void DrawShape(Canvas& canvas, const TShape& shape, const Backend& desk);

// The width in logical pixels of the caption at size, on one line, as drawn at scale: the font
// is hinted on the output's pixels, so a caption at 2x is not always twice as wide as at 1x.
Integer TextWidth(const std::string& utf8, int size, int scale = kScaleUnit);
// The height of a line at size.
Integer LineHeight(int size);
// The lines a paragraph is wrapped into at width.
std::vector<std::string> WrapText(const std::string& utf8, int size, Integer width);

}  // namespace forms::wayland
