// Lorvane_1, the runaway-button program: one window, run until it closes. It never seeds the
// generator, so every run replays the same moves.
#include "Lorvane.h"

using namespace forms;

int ProgramMain() {
  Application->Initialize();
  Application->CreateForm(MainForm);
  Application->Run();
  return 0;
}
