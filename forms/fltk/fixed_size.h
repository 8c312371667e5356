// The size a window that is not sizeable keeps, and when it stops asking for it.
//
// Such a window keeps its client size in each direction the window manager has not maximised it
// in. Some window managers give it another size all the same: at a program's request, or as the
// size a restore gives back (the screen's, when they kept the maximised size as the one to
// restore). The window then asks for its size again; one that insists on its own (a tiling
// window manager, openbox and jwm at another program's request) is answered kRequests times in
// a row and then left its way. An override that comes within kInsisting of the last answer
// counts as the same insistence.
#pragma once

#include <chrono>
#include <optional>

namespace forms::fltk {

struct ClientSize {
  int width = 0, height = 0;
  bool operator==(const ClientSize&) const = default;
};

class FixedSize {
 public:
  static constexpr int kRequests = 3;
  static constexpr std::chrono::seconds kInsisting{2};
  using Clock = std::chrono::steady_clock;

  explicit FixedSize(ClientSize kept) : kept_(kept) {}

  // The layer set the size to keep.
  void Keep(ClientSize kept) { kept_ = kept; }
  const ClientSize& Kept() const { return kept_; }
  // Maximised or restored: the size is asked for afresh.
  void Restart() { answers_ = 0; }

  // The size to ask for, now, for a window that has size `now` and is maximised as said (a
  // maximised direction keeps the size it has); empty when it has the size, or when whoever
  // overrides it has been answered kRequests times in a row.
  std::optional<ClientSize> Answer(ClientSize current, bool maximisedAcross, bool maximisedDown, Clock::time_point now);

 private:
  ClientSize kept_;
  int answers_ = 0;  // in a row
  Clock::time_point lastAnswer_;
};

}  // namespace forms::fltk
