/*
 * Resolves colour values to RGB bytes against a fixed grey scheme, and scales integers by a ratio.
 */
#include "types.h"

#include <cstdint>

namespace forms {

Rgb DefaultSystemColor(int index) {
  switch (index) {
    case syscolor::WindowText:
    case syscolor::BtnText: return {0, 0, 0};
    case syscolor::BtnFace: return {212, 208, 200};
    case syscolor::BtnShadow: return {128, 128, 128};
    case syscolor::BtnHighlight: return {255, 255, 255};
    case syscolor::DkShadow3D: return {64, 64, 64};
    default: return {0, 0, 0};
  }
}

Rgb ColorToRgb(TColor color) {
  // The low byte is the index: clBtnFace, 0xFF00000F, looks up 15.
  if (IsSystemColor(color)) return DefaultSystemColor(color & 0xFF);
  return {static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
          static_cast<std::uint8_t>((color >> 16) & 0xFF)};
}

Integer MulDiv(Integer value, Integer numerator, Integer denominator) {
  if (denominator == 0) return -1;
  std::int64_t product = std::int64_t{value} * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const std::int64_t a = product < 0 ? -product : product;
  // Widened before negating, since -INT32_MIN does not fit in 32 bits.
  const std::int64_t d = denominator < 0 ? -std::int64_t{denominator} : denominator;
  // Rounding works on magnitudes and the sign goes on last: -5 * 1 / 2 gives (5 + 1) / 2 = 3, so
  // -3.
  const std::int64_t q = negative ? -((a + d / 2) / d) : (a + d / 2) / d;
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return static_cast<Integer>(q);
}

}  // namespace forms
