// Tumbrik, the press-me program: creates the game window (the main window) and the hidden
// traffic-light window, then runs until the game window closes.
#include "Unit1.h"
#include "Unit2.h"

using namespace forms;

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->CreateForm(Form2);
  Application->Run();
  return 0;
}
