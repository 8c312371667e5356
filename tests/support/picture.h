// Pixels of the screen as the end-to-end tests look at them, and the rectangles and colours they
// are addressed with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  friend bool operator==(const Rect&, const Rect&) = default;
};
std::string ToString(const Rect& r);

struct Color {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Frame {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// Pixels of a part of the screen, addressed in the coordinates they were taken from.
class Picture {
 public:
  Picture(Rect area, std::vector<Color> pixels) : area_(area), pixels_(std::move(pixels)) {}
  // The same pixels addressed with their top-left corner at (0, 0).
  Picture Rebased() && { return {{0, 0, area_.w, area_.h}, std::move(pixels_)}; }
  const Rect& Area() const { return area_; }
  Color At(int x, int y) const {
    return pixels_.at(static_cast<std::size_t>((y - area_.y) * area_.w + (x - area_.x)));
  }
  // The smallest rectangle holding every pixel inside `within` that differs from `background`
  // (the part of `within` outside the picture is left out, here and below).
  std::optional<Rect> InkBounds(const Rect& within, Color background) const;
  // How many pixels inside `within` are darker than `level` in every channel.
  int CountDarkerThan(const Rect& within, int level) const;
  // The colour most pixels have, and how many have it (a sample of the pixels names it).
  std::pair<Color, int> Dominant() const;
  // Writes the pixels as an 8-bit RGB PNG file; throws when the file cannot be written.
  void SavePng(const std::filesystem::path& file) const;
  // A PNG file's pixels (alpha dropped), placed at `origin`; throws when it cannot be read.
  static Picture LoadPng(const std::filesystem::path& file, std::pair<int, int> origin = {0, 0});

 private:
  Rect area_;
  std::vector<Color> pixels_;
};

}  // namespace e2e
