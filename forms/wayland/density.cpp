/*
 * Settles a surface's scale in 120ths: a preferred 180 beats output scale 2's 240.
 */
#include "density.h"

namespace forms::wayland {

int SurfaceScale(int preferredFractional, int largestOutputScale) {
  if (preferredFractional > 0) return preferredFractional;
  return largestOutputScale > 0 ? largestOutputScale * kScaleUnit : kScaleUnit;
}

}  // namespace forms::wayland
