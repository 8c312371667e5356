// The process entry point of a program built on the Linux desktop backend.
#include "fltk/desktop.h"
#include "fltk/font.h"
#include "fltk/process.h"

int main(int argc, char** argv) {
  forms::fltk::OpenStandardStreams();
  const char* path = argc > 0 ? argv[0] : "";
  const std::string title = forms::TitleFromProgramPath(path);
  if (!forms::fltk::OpenDisplay(title)) return 1;
  forms::fltk::Desktop desktop(title);  // fonts are read once the first window is shown
  const int code = forms::Start(desktop, path, ProgramMain);
  // Closed on SIGTERM or SIGINT: the windows are gone, and the status tells why, as a shell's does.
  if (const int signal = desktop.CaughtSignal()) return 128 + signal;
  return code;
}
