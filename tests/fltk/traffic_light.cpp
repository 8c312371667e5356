// A program made only for the end-to-end tests: the press-me program's traffic-light window as
// the main window, since the program itself never shows it.
#include "Unit2.h"

using namespace forms;

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(Form2);
  Application->Run();
  return 0;
}
