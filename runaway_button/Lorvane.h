// The runaway-button window: a button that jumps away from the pointer.
#pragma once

#include "forms.h"

class TMainForm : public forms::TForm {
 public:
  forms::TButton* MyFirstButton = nullptr;

  void MyFirstButtonClick(forms::TObject* Sender);
  void MyFirstButtonMouseMove(forms::TObject* Sender, forms::TShiftState Shift, forms::Integer X,
                              forms::Integer Y);

 protected:
  void Publish(forms::Publisher& publish) override;
};

extern TMainForm* MainForm;

// The directions Random(4) draws.
enum RunawayDirection : forms::Integer { dRight = 0, dLeft = 1, dDown = 2, dUp = 3 };

// Where the button goes: one own width or height in the drawn direction, then pulled back inside
// the window's outer size (frame and caption included), in this order: left edge, right edge,
// top edge, bottom edge. A window smaller than the button leaves Left or Top negative.
forms::TRect RunawayStep(forms::TRect button, forms::Integer direction, forms::Integer windowWidth,
                         forms::Integer windowHeight);
