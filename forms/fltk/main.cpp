// The process entry point of a program built on the Linux desktop backend.
#include "fltk/desktop.h"

int main(int argc, char** argv) {
  const char* path = argc > 0 ? argv[0] : "";
  if (!forms::fltk::OpenDisplay(forms::TitleFromProgramPath(path))) return 1;
  forms::fltk::Desktop desktop;
  const int code = forms::Start(desktop, path, ProgramMain);
  // Closed on SIGTERM or SIGINT: the windows are gone, and the status tells why, as a shell's does.
  if (const int signal = desktop.CaughtSignal()) return 128 + signal;
  return code;
}
