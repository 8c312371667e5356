// The entry point of a program built for the browser. The page names the program (its
// thisProgram), which gives the application its title as a file name does on a desktop.
#include "web/web_desktop.h"

int main(int argc, char** argv) {
  forms::web::Desktop desktop;
  const int status = forms::Start(desktop, argc > 0 ? argv[0] : "", ProgramMain);
  desktop.Ended(status);
  return status;
}
