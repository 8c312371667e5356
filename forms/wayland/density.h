// How a surface is drawn at its output's scale: in 120ths, as the fractional-scale protocol gives
// it (an integer wl_output.scale n is n * 120). Surface coordinates stay logical pixels; only
// the buffer has the output's own pixels, so that lines and text are drawn crisp.
#pragma once

namespace forms::wayland {

inline constexpr int kScaleUnit = 120;  // a scale of 1

// A logical length or position in buffer pixels, rounded half away from zero, as the
// fractional-scale protocol asks the buffer's size to be worked out. Rectangles are drawn from
// the buffer pixels of both their edges, so that neighbours meet without a gap or a blurred line.
constexpr int ToBuffer(int logical, int scale) {
  const long long scaled = static_cast<long long>(logical) * scale;
  return static_cast<int>(scaled >= 0 ? (scaled + kScaleUnit / 2) / kScaleUnit : -((-scaled + kScaleUnit / 2) / kScaleUnit));
}

// The scale a surface is drawn at: the compositor's preferred fractional scale when it gives one,
// else the largest integer scale among the outputs the surface shows on (1 when none is known).
int SurfaceScale(int preferredFractional, int largestOutputScale);

}  // namespace forms::wayland
