/*
 * Draws the classic look into a buffer's pixels with cairo, and measures and wraps text. Callers
 * give logical rectangles: straight shapes are rounded to whole buffer pixels edge by edge, while
 * curves and text are drawn through a factor of scale_ / 120. Drawing goes to a Canvas's own
 * context; measuring goes to one shared context, so text can be measured before any buffer exists.
 */
#include "draw.h"

#include <cairo.h>

#include <cmath>

#include "core/components.h"
#include "core/platform.h"
#include "density.h"

namespace forms::wayland {

namespace {

// The classic interface font is narrow: the condensed sans face fits captions in the buttons
// that were sized for it (fontconfig falls back to the plain face where it is missing).
constexpr const char* kFace = "DejaVu Sans Condensed";

// The size is in the context's units: under a factor of 1.5, size 11 is drawn at 16.5 pixels.
void UseFont(cairo_t* cr, int size) {
  cairo_select_font_face(cr, kFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

void SetColour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// A context for measuring only, kept for the process: measuring at logical sizes.
cairo_t* Measurer() {
  // One pixel is enough, since nothing is drawn on it. The context keeps its state between calls,
  // so whoever scales it must restore it, as TextWidth does; LineHeight counts on finding it
  // unscaled.
  static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  static cairo_t* cr = cairo_create(surface);
  return cr;
}

}  // namespace

// Draws straight into the caller's pixels, which must outlive the canvas. Rows lie width * 4 bytes
// apart, without padding; width and height count buffer pixels.
Canvas::Canvas(std::uint32_t* pixels, int width, int height, int scale)
    : surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, width,
                                                   height, width * 4)),
      cr_(cairo_create(surface_)),
      scale_(scale) {}

Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_flush(surface_);
  cairo_surface_destroy(surface_);
}

// At scale 180 logical columns 0 and 1 span pixels 0 to 2 and 2 to 3: a one-pixel line comes out
// two or one wide by where it lies, but neighbours share an edge.
void Canvas::Fill(const TRect& given, Rgb c) {
  const TRect r = At(given);
  if (r.Width <= 0 || r.Height <= 0) return;
  const int x0 = ToBuffer(static_cast<int>(r.Left), scale_), y0 = ToBuffer(static_cast<int>(r.Top), scale_);
  const int x1 = ToBuffer(static_cast<int>(r.Left + r.Width), scale_);
  const int y1 = ToBuffer(static_cast<int>(r.Top + r.Height), scale_);
  SetColour(cr_, c);
  cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(cr_);
}

void Canvas::Outline(const TRect& r, Rgb c) {
  if (r.Width <= 0 || r.Height <= 0) return;
  Fill({r.Left, r.Top, r.Width, 1}, c);
  Fill({r.Left, r.Top + r.Height - 1, r.Width, 1}, c);
  Fill({r.Left, r.Top, 1, r.Height}, c);
  Fill({r.Left + r.Width - 1, r.Top, 1, r.Height}, c);
}

void Canvas::FocusDots(const TRect& given, Rgb c) {
  const TRect r = At(given);
  if (r.Width < 2 || r.Height < 2) return;
  // A dot is one logical pixel at whole scales (2 buffer pixels at 240) and one buffer pixel at
  // others, such as 180, where a logical pixel is 1.5 of them.
  const int dot = scale_ % kScaleUnit == 0 ? scale_ / kScaleUnit : 1;
  const int x0 = ToBuffer(static_cast<int>(r.Left), scale_), y0 = ToBuffer(static_cast<int>(r.Top), scale_);
  const int x1 = ToBuffer(static_cast<int>(r.Left + r.Width), scale_) - dot;
  const int y1 = ToBuffer(static_cast<int>(r.Top + r.Height), scale_) - dot;
  SetColour(cr_, c);
  for (int x = x0; x <= x1; x += 2 * dot) {
    cairo_rectangle(cr_, x, y0, dot, dot);
    cairo_rectangle(cr_, x, y1, dot, dot);
  }
  for (int y = y0; y <= y1; y += 2 * dot) {
    cairo_rectangle(cr_, x0, y, dot, dot);
    cairo_rectangle(cr_, x1, y, dot, dot);
  }
  cairo_fill(cr_);
}

void Canvas::Ellipse(const TRect& given, bool fill, Rgb c, int pen) {
  const TRect r = At(given);
  if (r.Width <= 0 || r.Height <= 0) return;
  const double s = static_cast<double>(scale_) / kScaleUnit;
  // The pen is drawn inside the box.
  const double inset = fill ? 0 : pen / 2.0;
  // Outlined with a pen of 1, a box 10 wide gives an ellipse 9 wide, and half the pen on either
  // side brings it back to 10.
  const double w = (r.Width - 2 * inset) * s, h = (r.Height - 2 * inset) * s;
  if (w <= 0 || h <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, (r.Left + inset) * s + w / 2, (r.Top + inset) * s + h / 2);
  cairo_scale(cr_, w / 2, h / 2);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  // Restored before stroking: the path keeps its shape, but the pen would otherwise be stretched
  // by the unit circle's scaling.
  cairo_restore(cr_);
  SetColour(cr_, c);
  if (fill) {
    cairo_fill(cr_);
  } else {
    cairo_set_line_width(cr_, pen * s);
    cairo_stroke(cr_);
  }
}

void Canvas::Line(Integer x0, Integer y0, Integer x1, Integer y1, int pen, Rgb c) {
  x0 += ox_, x1 += ox_, y0 += oy_, y1 += oy_;
  const double s = static_cast<double>(scale_) / kScaleUnit;
  SetColour(cr_, c);
  cairo_set_line_width(cr_, pen * s);
  // The halves put the line through the middle of its logical pixels: at scale 1, a level line
  // with a pen of 1 at y 3 covers just row 3.
  cairo_move_to(cr_, (static_cast<double>(x0) + 0.5) * s, (static_cast<double>(y0) + 0.5) * s);
  cairo_line_to(cr_, (static_cast<double>(x1) + 0.5) * s, (static_cast<double>(y1) + 0.5) * s);
  cairo_stroke(cr_);
}

void Canvas::Caption(const std::string& utf8, int size, const TRect& given, Rgb c) {
  if (utf8.empty() || given.Width <= 0 || given.Height <= 0) return;
  const TRect r = At(given);
  const double s = static_cast<double>(scale_) / kScaleUnit;
  cairo_save(cr_);
  // Set before the scaling, as Clip works in buffer pixels, and inside the save, so that the
  // restore drops it again.
  Clip(given);
  cairo_scale(cr_, s, s);
  UseFont(cr_, size);
  cairo_font_extents_t font{};
  cairo_font_extents(cr_, &font);
  // Measured at the canvas's own scale, as hinted letters may advance differently at another. Text
  // wider than its room is cut on both sides: 45 in 40 starts at -3.
  const double width = static_cast<double>(TextWidth(utf8, size, scale_));
  // Centred as the X11 backend centres a label: the line's height about the middle.
  const double x = r.Left + std::floor((static_cast<double>(r.Width) - width) / 2);
  const double y = r.Top + std::floor((static_cast<double>(r.Height) - (font.ascent + font.descent)) / 2) + font.ascent;
  SetColour(cr_, c);
  cairo_move_to(cr_, x, std::round(y));
  cairo_show_text(cr_, utf8.c_str());
  cairo_restore(cr_);
}

void Canvas::Paragraph(const std::string& utf8, int size, const TRect& given, Rgb c) {
  const TRect r = At(given);
  const double s = static_cast<double>(scale_) / kScaleUnit;
  const Integer line = LineHeight(size);
  cairo_save(cr_);
  cairo_scale(cr_, s, s);
  UseFont(cr_, size);
  cairo_font_extents_t font{};
  cairo_font_extents(cr_, &font);
  SetColour(cr_, c);
  Integer top = r.Top;
  for (const std::string& text : WrapText(utf8, size, r.Width)) {
    cairo_move_to(cr_, static_cast<double>(r.Left), std::round(static_cast<double>(top) + font.ascent));
    cairo_show_text(cr_, text.c_str());
    top += line;
  }
  cairo_restore(cr_);
}

// Rounds its edges as Fill does, so that both end on the same pixels. It narrows any clip already
// set, and Unclip lifts them all at once.
void Canvas::Clip(const TRect& given) {
  const TRect r = At(given);
  const int x0 = ToBuffer(static_cast<int>(r.Left), scale_), y0 = ToBuffer(static_cast<int>(r.Top), scale_);
  const int x1 = ToBuffer(static_cast<int>(r.Left + r.Width), scale_);
  const int y1 = ToBuffer(static_cast<int>(r.Top + r.Height), scale_);
  cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
  cairo_clip(cr_);
}

void Canvas::Unclip() { cairo_reset_clip(cr_); }

void DrawShape(Canvas& canvas, const TShape& shape, const Backend& desk) {
  // A circle, filled once its brush is solid, outlined by its one-pixel pen.
  const TRect box = shape.CircleBox();
  if (shape.Brush()->Style() == bsSolid) canvas.Ellipse(box, true, desk.ResolveColor(shape.Brush()->Color()), 0);
  canvas.Ellipse(box, false, desk.ResolveColor(shape.Pen()->Color()), 1);
}

Integer TextWidth(const std::string& utf8, int size, int scale) {
  cairo_t* cr = Measurer();
  cairo_save(cr);
  const double s = static_cast<double>(scale) / kScaleUnit;
  cairo_scale(cr, s, s);
  UseFont(cr, size);
  cairo_text_extents_t extents{};
  cairo_text_extents(cr, utf8.c_str(), &extents);
  cairo_restore(cr);
  // The advance is in logical units whatever the scale, and counts trailing spaces. Rounding up
  // keeps text a fraction too wide from passing as fitting.
  return static_cast<Integer>(std::ceil(extents.x_advance));
}

Integer LineHeight(int size) {
  cairo_t* cr = Measurer();
  UseFont(cr, size);
  cairo_font_extents_t font{};
  cairo_font_extents(cr, &font);
  return static_cast<Integer>(std::ceil(font.ascent + font.descent));
}

// Puts as many words on a line as fit, starting anew at every newline: with room for "aa bb", "aa
// bb cc" gives "aa bb" and "cc". A word wider than the room is not broken.
std::vector<std::string> WrapText(const std::string& utf8, int size, Integer width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= utf8.size()) {
    const std::size_t newline = utf8.find('\n', start);
    const std::string paragraph = utf8.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
    std::string line;
    std::size_t at = 0;
    while (at <= paragraph.size()) {
      std::size_t space = paragraph.find(' ', at);
      if (space == std::string::npos) space = paragraph.size();
      const std::string word = paragraph.substr(at, space - at);
      const std::string tried = line.empty() ? word : line + " " + word;
      if (!line.empty() && TextWidth(tried, size) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = tried;
      }
      at = space + 1;
    }
    // Kept even when empty, so blank lines survive: an empty text gives one empty line, and a text
    // ending in a newline gets an empty last one.
    lines.push_back(line);
    if (newline == std::string::npos) break;
    start = newline + 1;
  }
  return lines;
}

}  // namespace forms::wayland
