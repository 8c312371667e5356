// A layer timer as a thread timer of the system.
#include <algorithm>
#include <stdexcept>

#include "desktop.h"

namespace forms::win32 {

class Desktop::Timer : public TimerPeer {
 public:
  Timer(Desktop& desk, UINT_PTR id) : desk_(desk), id_(id) {}
  ~Timer() override {
    KillTimer(nullptr, id_);
    desk_.timers_.erase(id_);
  }

 private:
  Desktop& desk_;
  UINT_PTR id_;
};

void CALLBACK Desktop::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  if (!current_) return;
  const auto it = current_->timers_.find(id);
  if (it == current_->timers_.end()) return;
  const std::function<void()> tick = it->second;  // the tick may stop (destroy) its own timer
  tick();
}

std::unique_ptr<TimerPeer> Desktop::StartTimer(Integer intervalMs, std::function<void()> tick) {
  const UINT_PTR id =
      SetTimer(nullptr, 0, static_cast<UINT>(std::max(intervalMs, Integer{1})), &Desktop::TimerProc);
  if (!id) throw std::runtime_error("no timer left");
  timers_[id] = std::move(tick);
  return std::make_unique<Timer>(*this, id);
}

}  // namespace forms::win32
