/*
 * Moves the button by its own width or height in a random direction when the pointer moves over
 * it, and closes the form on a click.
 */
#include "Lorvane.h"

using namespace forms;

TMainForm* MainForm = nullptr;

void TMainForm::Publish(Publisher& publish) {
  publish.Class("TMainForm");
  publish.Field("MyFirstButton", MyFirstButton);
  publish.Handler("MyFirstButtonClick", &TMainForm::MyFirstButtonClick);
  publish.Handler("MyFirstButtonMouseMove", &TMainForm::MyFirstButtonMouseMove);
}

TRect RunawayStep(TRect b, Integer direction, Integer windowWidth, Integer windowHeight) {
  switch (direction) {
    case dRight: b.Left = b.Left + b.Width; break;
    case dLeft: b.Left = b.Left - b.Width; break;
    case dDown: b.Top = b.Top + b.Height; break;
    case dUp: b.Top = b.Top - b.Height; break;
  }
  // A button 75 wide at Left 50 that goes left reaches -25 and is put back at 0, so near an edge a
  // step can be short or leave the button where it was.
  if (b.Left < 0) b.Left = 0;
  if (b.Left + b.Width > windowWidth) b.Left = windowWidth - b.Width;
  if (b.Top < 0) b.Top = 0;
  if (b.Top + b.Height > windowHeight) b.Top = windowHeight - b.Height;
  return b;
}

void TMainForm::MyFirstButtonMouseMove(TObject*, TShiftState, Integer, Integer) {
  const TRect moved = RunawayStep(MyFirstButton->BoundsRect(), Random(4), MainForm->Width(), MainForm->Height());
  MyFirstButton->SetLeft(moved.Left);
  MyFirstButton->SetTop(moved.Top);
}

void TMainForm::MyFirstButtonClick(TObject*) { Close(); }
