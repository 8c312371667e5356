// The process entry point of a program built on the Linux desktop backend.
#include "core/shown_text.h"
#include "fltk/desktop.h"
#include "fltk/process.h"

int main(int argc, char** argv) {
  forms::fltk::OpenStandardStreams();
  // The program is named after its own file, not after argv[0], which whoever starts it sets to
  // anything; a file name that holds control characters shows them replaced. The name starts
  // its messages and is its windows' class.
  const std::string title =
      forms::NameForMessage(forms::TitleFromProgramPath(forms::fltk::ProgramFile(argc > 0 ? argv[0] : "")));
  if (!forms::fltk::OpenDisplay(title)) return 1;
  forms::fltk::Desktop desktop(title);  // fonts are read once the first window is shown
  // The title holds no '/', '\\' or '.', and its letters are as the rule leaves them: taken as a
  // path, it gives itself back.
  const int code = forms::Start(desktop, title, ProgramMain);
  // Closed on SIGTERM or SIGINT: the windows are gone, and the status tells why, as a shell's does.
  if (const int signal = desktop.CaughtSignal()) return 128 + signal;
  return code;
}
