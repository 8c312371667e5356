#include "colours.h"

#include <FL/Fl.H>

#include <cstdint>

namespace forms::fltk {

Fl_Color ToFl(Rgb c) { return fl_rgb_color(c.r, c.g, c.b); }

ButtonColors ButtonColorsOf(const Backend& desk) {
  return {ToFl(desk.ResolveColor(clBtnFace)), ToFl(desk.ResolveColor(clBtnText)),
          ToFl(desk.ResolveColor(clBtnHighlight)), ToFl(desk.ResolveColor(clBtnShadow)),
          ToFl(desk.ResolveColor(cl3DDkShadow))};
}

namespace {

// The powers are worked out here without the maths library: its tables would otherwise stay in
// memory for these few numbers alone (what that costs: docs/performance.md).
double Ln(double x) {  // x > 0
  constexpr double kLn2 = 0.69314718055994530942;
  int twos = 0;
  while (x > 1.5) x /= 2, ++twos;
  while (x < 0.75) x *= 2, --twos;
  const double z = (x - 1) / (x + 1), z2 = z * z;  // ln x = 2 atanh z, and |z| < 0.2 here
  double term = z, sum = 0;
  for (int k = 1; k < 40; k += 2, term *= z2) sum += term / k;
  return 2 * sum + twos * kLn2;
}
double Exp(double y) {  // y <= 0
  int halvings = 0;
  while (y < -0.5) y /= 2, ++halvings;
  double term = 1, sum = 1;
  for (int k = 1; k < 30; ++k) sum += term *= y / k;
  while (halvings-- > 0) sum *= sum;
  return sum;
}

}  // namespace

void ShadeGreysFrom(Rgb face) {
  constexpr int kSteps = FL_NUM_GRAY - 1, kFace = FL_GRAY - FL_GRAY_RAMP;
  auto power = [](std::uint8_t c) {
    const double v = c == 0 ? 1 : c == 255 ? 254 : c;  // as FLTK, the face is kept off black and white
    return Ln(v / 255.0) / Ln(static_cast<double>(kFace) / kSteps);
  };
  const double pr = power(face.r), pg = power(face.g), pb = power(face.b);
  auto level = [](double gray, double p) {
    return static_cast<uchar>((gray == 0 ? 0 : Exp(p * Ln(gray))) * 255 + .5);
  };
  for (int i = 0; i <= kSteps; ++i) {
    const double gray = static_cast<double>(i) / kSteps;
    Fl::set_color(fl_gray_ramp(i), level(gray, pr), level(gray, pg), level(gray, pb));
  }
}

}  // namespace forms::fltk
