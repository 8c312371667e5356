#include "Unit2.h"

using namespace forms;

TForm2* Form2 = nullptr;

void TForm2::Publish(Publisher& publish) {
  publish.Class("TForm2");
  publish.Field("Shape1", Shape1);
  publish.Field("Shape2", Shape2);
  publish.Field("Shape3", Shape3);
  publish.Handler("FormMouseMove", &TForm2::FormMouseMove);
}

// The fill a lamp should have with the pointer at (X, Y): solid strictly inside the circle of
// radius Width div 2 centred that far from the shape's top-left corner (the height is not
// consulted), clear on and outside it.
TBrushStyle CircleStyleAt(const TShape& Shape, Integer X, Integer Y) {
  const Integer r = Shape.Width() / 2;
  const Integer cx = Shape.Left() + r;
  const Integer cy = Shape.Top() + r;
  const Integer dx = X - cx;
  const Integer dy = Y - cy;
  return dx * dx + dy * dy >= r * r ? bsClear : bsSolid;
}

void TForm2::FormMouseMove(TObject*, TShiftState, Integer X, Integer Y) {
  // Colour first: setting it makes a clear brush solid, so the style set after it is what stays.
  const struct {
    TShape* lamp;
    TColor color;
  } lamps[] = {{Shape1, clRed}, {Shape2, clYellow}, {Shape3, clLime}};
  for (const auto& [lamp, color] : lamps) {
    lamp->Brush()->SetColor(color);
    lamp->Brush()->SetStyle(CircleStyleAt(*lamp, X, Y));
  }
}
