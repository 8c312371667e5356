/*
 * Moves Button1 to a random cell of a 3 x 3 grid on each timer event, until a click on it disables
 * both button and timer. Button2 closes the form.
 */
#include "Unit1.h"

using namespace forms;

TForm1* Form1 = nullptr;

void TForm1::Publish(Publisher& publish) {
  publish.Class("TForm1");
  publish.Field("Button1", Button1);
  publish.Field("Button2", Button2);
  publish.Field("Timer1", Timer1);
  publish.Handler("FormCreate", &TForm1::FormCreate);
  publish.Handler("Timer1Timer", &TForm1::Timer1Timer);
  publish.Handler("Button1Click", &TForm1::Button1Click);
  publish.Handler("Button2Click", &TForm1::Button2Click);
}

// Cell 5 is row 1, column 2: top 1 * 50 + 10 = 60, left 2 * 100 + 10 = 210.
Integer CellTop(Integer cell) { return (cell / 3) * 50 + 10; }
Integer CellLeft(Integer cell) { return (cell % 3) * 100 + 10; }

void TForm1::FormCreate(TObject*) { Randomize(); }

void TForm1::Timer1Timer(TObject*) {
  const Integer cell = Random(9);
  Button1->SetVisible(true);
  Button1->SetTop(CellTop(cell));
  Button1->SetLeft(CellLeft(cell));
}

void TForm1::Button1Click(TObject*) {
  Button1->SetCaption("Готово!");
  Button1->SetEnabled(false);
  Timer1->SetEnabled(false);
}

void TForm1::Button2Click(TObject*) { Close(); }
