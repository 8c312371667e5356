// A layer timer as an FLTK timeout.
#include <FL/Fl.H>

#include "desktop.h"

namespace forms::fltk {

class Desktop::Timer final : public TimerPeer {
 public:
  Timer(Integer intervalMs, std::function<void()> tick)
      : seconds_(intervalMs / 1000.0), tick_(std::move(tick)) {
    Fl::add_timeout(seconds_, &Timer::Tick, this);
  }
  ~Timer() override { Fl::remove_timeout(&Timer::Tick, this); }

 private:
  static void Tick(void* data) {
    auto* self = static_cast<Timer*>(data);
    // Re-armed first: the tick may destroy this timer, which then removes the new timeout.
    Fl::repeat_timeout(self->seconds_, &Timer::Tick, self);
    self->tick_();
  }
  double seconds_;
  std::function<void()> tick_;
};

std::unique_ptr<TimerPeer> Desktop::StartTimer(Integer intervalMs, std::function<void()> tick) {
  return std::make_unique<Timer>(intervalMs, std::move(tick));
}

}  // namespace forms::fltk
