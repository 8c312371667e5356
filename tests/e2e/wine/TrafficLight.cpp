// The press-me program's traffic-light window, which the program itself never shows, run as a
// main window of its own so that the end-to-end tests can see the Win32 backend paint shapes
// and pass pointer movement over a window to its handler.
#include "Unit2.h"

using namespace forms;

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(Form2);
  Application->Run();
  return 0;
}
