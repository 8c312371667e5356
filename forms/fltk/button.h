// A button of a form on the Linux desktop: the classic button, mirroring a TButton.
#pragma once

#include <FL/Fl_Group.H>

#include "classic_button.h"
#include "core/form.h"
#include "desktop.h"

namespace forms::fltk {

class Desktop::Button final : public ClassicButton, public ButtonPeer {
 public:
  Button(Desktop& desk, Fl_Group& window, TButton& button);
  ~Button() override;

  void SetBounds(const TRect& b) override;
  void SetCaption(const std::string& utf8) override;
  void SetVisible(bool v) override { v ? show() : hide(); }
  void SetEnabled(bool v) override { v ? activate() : deactivate(); }
  void SetDefault(bool v) override { SetDefaultFrame(v); }
  void SetFocus() override { take_focus(); }
  void SetPressed(bool v) override;

  int handle(int event) override;

 protected:
  void FocusGained() override { button_.Parent()->FocusTaken(&button_); }

 private:
  TButton& button_;
};

}  // namespace forms::fltk
