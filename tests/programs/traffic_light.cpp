// A program made only for the end-to-end tests (Linux and Wine): the press-me program's
// traffic-light window as the main window, since the program itself never shows it, so that the
// tests can see a backend paint shapes and pass pointer movement over a window to its handler.
#include "Unit2.h"

using namespace forms;

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(Form2);
  Application->Run();
  return 0;
}
