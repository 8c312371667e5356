// A layer timer as a timerfd the loop watches: it wakes the program only when it is due.
#include <sys/timerfd.h>
#include <unistd.h>

#include "desktop.h"

namespace forms::wayland {

class Desktop::Timer final : public TimerPeer {
 public:
  Timer(Desktop& desk, Integer intervalMs, std::function<void()> tick) : desk_(desk), tick_(std::move(tick)) {
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (fd_ < 0) return;  // no timer to be had: it never ticks, as a timer with no handler
    const Integer ms = intervalMs > 0 ? intervalMs : 1;
    itimerspec every{};
    every.it_interval.tv_sec = static_cast<time_t>(ms / 1000);
    every.it_interval.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    every.it_value = every.it_interval;
    timerfd_settime(fd_, 0, &every, nullptr);
    desk_.Watch(fd_, [this] { Tick(); });
  }
  ~Timer() override {
    if (fd_ < 0) return;
    desk_.Unwatch(fd_);
    close(fd_);
  }

 private:
  void Tick() {
    // Ticks missed while the program was busy are one tick, as on the other desktops.
    std::uint64_t expirations = 0;
    if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
    tick_();  // may destroy this timer
  }
  Desktop& desk_;
  std::function<void()> tick_;
  int fd_ = -1;
};

std::unique_ptr<TimerPeer> Desktop::StartTimer(Integer intervalMs, std::function<void()> tick) {
  return std::make_unique<Timer>(*this, intervalMs, std::move(tick));
}

}  // namespace forms::wayland
