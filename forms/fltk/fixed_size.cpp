/*
 * Decides, for each size a window is given, whether to ask for the kept one again.
 */
#include "fixed_size.h"

namespace forms::fltk {

std::optional<ClientSize> FixedSize::Answer(ClientSize current, bool maximisedAcross, bool maximisedDown,
                                            Clock::time_point now) {
  const ClientSize wanted{maximisedAcross ? current.width : kept_.width,
                          maximisedDown ? current.height : kept_.height};
  if (wanted == current) return std::nullopt;
  if (answers_ > 0 && now - lastAnswer_ > kInsisting) answers_ = 0;
  // Refusing leaves lastAnswer_ alone, so the count clears once kInsisting has passed since the
  // third answer.
  if (answers_ >= kRequests) return std::nullopt;
  ++answers_;
  lastAnswer_ = now;
  return wanted;
}

}  // namespace forms::fltk
