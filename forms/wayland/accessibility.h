// Screen readers on Wayland (linux/a11y/session.h): the accessibility bus asked of the session bus
// (no desktop names it here), the module's socket in the backend's poll loop, and the program
// described to it when the loop is about to sleep. The windows' places are the layer's: the
// compositor tells a client nothing of where its windows stand.
#pragma once

#include <memory>

#include "desktop.h"
#include "linux/a11y/session.h"

namespace forms::wayland {

class Desktop::Accessibility final : public a11y::Loop {
 public:
  explicit Accessibility(Desktop& desk);
  ~Accessibility() override;

  void WatchSocket(int socket, bool write) override;
  void ReadyAgain(bool wanted) override;

 private:
  static a11y::NativeWindow WindowOf(const TForm& form);

  Desktop& desk_;
  int socket_ = -1;
  // Whether Ready is wanted at the next turn; the desktop's Soon holds it, and drops it when this
  // has gone.
  std::shared_ptr<bool> again_ = std::make_shared<bool>(false);
  a11y::Session session_;  // last: it ends first, while the loop's state is still there
};

}  // namespace forms::wayland
