// The jumping-button window: the press-me game itself.
#pragma once

#include "forms.h"

class TForm1 : public forms::TForm {
 public:
  forms::TButton* Button1 = nullptr;  // the jumping button
  forms::TButton* Button2 = nullptr;  // "Выход"
  forms::TTimer* Timer1 = nullptr;    // moves Button1 every 500 ms

  void FormCreate(forms::TObject* Sender);
  void Timer1Timer(forms::TObject* Sender);
  void Button1Click(forms::TObject* Sender);
  void Button2Click(forms::TObject* Sender);

 protected:
  void Publish(forms::Publisher& publish) override;
};

extern TForm1* Form1;

// Where the jumping button goes for a cell of the 3 x 3 grid (0 to 8, row by row): its
// top-left corner in client coordinates. Rows are 50 pixels apart, columns 100, margin 10.
forms::Integer CellTop(forms::Integer cell);
forms::Integer CellLeft(forms::Integer cell);
