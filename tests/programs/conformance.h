// The conformance program: one window whose buttons exercise the layer's contract (keys, clicks,
// timers, errors, the end), each handler printing a line that the conformance table expects.
// Every backend's test driver runs the same table (tests/conformance/cases.txt) against it.
#pragma once

#include <string>

#include "forms.h"

class TConformance : public forms::TForm {
 public:
  forms::TButton* One = nullptr;
  forms::TButton* Two = nullptr;     // the default button
  forms::TButton* Off = nullptr;     // disabled by the layout
  forms::TButton* Toggle = nullptr;  // enables and disables One
  forms::TButton* Grey = nullptr;    // disables itself
  forms::TButton* Timer = nullptr;   // gives Timer1 its handler
  forms::TButton* Throw = nullptr;   // its handler throws
  forms::TButton* Quit = nullptr;    // closes the window
  forms::TButton* Move = nullptr;    // reports the pointer over it
  forms::TButton* Stops = nullptr;   // makes Two a tab stop or not
  forms::TTimer* Timer1 = nullptr;   // enabled, 200 ms, no handler until Timer is clicked

  void FormCreate(forms::TObject* Sender);
  void OneClick(forms::TObject* Sender);
  void TwoClick(forms::TObject* Sender);
  void OffClick(forms::TObject* Sender);
  void ToggleClick(forms::TObject* Sender);
  void GreyClick(forms::TObject* Sender);
  void TimerClick(forms::TObject* Sender);
  void ThrowClick(forms::TObject* Sender);
  void QuitClick(forms::TObject* Sender);
  void StopsClick(forms::TObject* Sender);
  void MoveMouseMove(forms::TObject* Sender, forms::TShiftState Shift, forms::Integer X, forms::Integer Y);
  void Timer1Timer(forms::TObject* Sender);

 protected:
  void Publish(forms::Publisher& publish) override;
};

extern TConformance* Conformance;

// Where the program's lines go: standard output, flushed line by line, unless a test in the
// same process takes them.
extern void (*ConformanceOutput)(const std::string& line);

// The message ThrowClick's exception carries.
inline constexpr const char* kConformanceError = "thrown by a handler on purpose";
