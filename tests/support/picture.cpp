/*
 * Finds where a captured picture differs from its background, which colour prevails and how many
 * dark pixels an area has, and carries pixels to and from PNG files. Pixels lie row by row in one
 * vector but are addressed in the coordinates of the picture's area, so the area scans clip the
 * requested rectangle before reading a pixel. A rectangle outside the picture leaves them nothing
 * to visit and gives no bounds or a count of zero.
 */
#include "picture.h"

#include <png.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace e2e {

std::string ToString(const Rect& r) {
  std::ostringstream s;
  s << r.w << "x" << r.h << " at " << r.x << "," << r.y;
  return s.str();
}

namespace {

// The part of `r` inside `area`.
Rect Clip(Rect r, const Rect& area) {
  // The far edges are taken before r.x and r.y move, since they depend on the old corner. With x
  // 5, w 10 against an area of x 8, w 20, x1 is 15 and the result is x 8, w 7. Rectangles that do
  // not meet get a zero size, not a negative one.
  const int x1 = std::min(r.x + r.w, area.x + area.w), y1 = std::min(r.y + r.h, area.y + area.h);
  r.x = std::max(r.x, area.x);
  r.y = std::max(r.y, area.y);
  r.w = std::max(x1 - r.x, 0);
  r.h = std::max(y1 - r.y, 0);
  return r;
}

}  // namespace

std::optional<Rect> Picture::InkBounds(const Rect& area, Color background) const {
  const Rect within = Clip(area, area_);
  // The bounds start inverted, so the first ink pixel sets all four, and x1 still below x0 after
  // the scan means there was none.
  int x0 = within.x + within.w, y0 = within.y + within.h, x1 = within.x - 1, y1 = within.y - 1;
  for (int y = within.y; y < within.y + within.h; ++y) {
    for (int x = within.x; x < within.x + within.w; ++x) {
      if (At(x, y) == background) continue;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < x0) return std::nullopt;
  return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

std::pair<Color, int> Picture::Dominant() const {
  std::map<std::tuple<int, int, int>, int> sample;
  // A million pixels give a step of 244 and 4,099 samples. The sample only chooses the colour; the
  // count returned covers all pixels. Below 8,192 pixels the step is 1 and the choice is exact.
  const std::size_t step = std::max<std::size_t>(1, pixels_.size() / 4096);
  for (std::size_t i = 0; i < pixels_.size(); i += step) ++sample[{pixels_[i].r, pixels_[i].g, pixels_[i].b}];
  if (sample.empty()) return {Color{}, 0};
  const auto best = std::max_element(sample.begin(), sample.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  const auto [r, g, b] = best->first;
  const Color face{r, g, b};
  return {face, static_cast<int>(std::count(pixels_.begin(), pixels_.end(), face))};
}

int Picture::CountDarkerThan(const Rect& area, int level) const {
  const Rect within = Clip(area, area_);
  int n = 0;
  for (int y = within.y; y < within.y + within.h; ++y) {
    for (int x = within.x; x < within.x + within.w; ++x) {
      const Color c = At(x, y);
      if (c.r < level && c.g < level && c.b < level) ++n;
    }
  }
  return n;
}

void Picture::SavePng(const std::filesystem::path& file) const {
  std::vector<unsigned char> rgb;
  rgb.reserve(pixels_.size() * 3);
  for (const Color& c : pixels_) {
    rgb.push_back(static_cast<unsigned char>(c.r));
    rgb.push_back(static_cast<unsigned char>(c.g));
    rgb.push_back(static_cast<unsigned char>(c.b));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(area_.w);
  image.height = static_cast<png_uint_32>(area_.h);
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr))
    throw std::runtime_error("cannot write " + file.string() + ": " + image.message);
}

Picture Picture::LoadPng(const std::filesystem::path& file, std::pair<int, int> origin) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str()))
    throw std::runtime_error("cannot read " + file.string() + ": " + image.message);
  // Set between reading the header and computing the buffer size: libpng then converts the file's
  // pixels to three bytes each, which the grouping below counts on.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    throw std::runtime_error("cannot read " + file.string() + ": " + image.message);
  }
  std::vector<Color> pixels(rgb.size() / 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  return {{origin.first, origin.second, w, h}, std::move(pixels)};
}

}  // namespace e2e
