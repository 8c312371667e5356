// The traffic-light window: three lamps that light while the pointer is inside them.
#pragma once

#include "forms.h"

class TForm2 : public forms::TForm {
 public:
  forms::TShape* Shape1 = nullptr;  // red lamp
  forms::TShape* Shape2 = nullptr;  // yellow lamp
  forms::TShape* Shape3 = nullptr;  // lime lamp

  void FormMouseMove(forms::TObject* Sender, forms::TShiftState Shift, forms::Integer X, forms::Integer Y);

 protected:
  void Publish(forms::Publisher& publish) override;
};

extern TForm2* Form2;

// The fill a lamp should have with the pointer at (X, Y). Only FormMouseMove uses it; it is
// declared here so that it can be tested without a window.
forms::TBrushStyle CircleStyleAt(const forms::TShape& Shape, forms::Integer X, forms::Integer Y);
