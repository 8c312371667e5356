// The process entry point of a program on the Linux desktop: it runs as a native Wayland client
// where a compositor listens (the Wayland module), else on the X display (FLTK, linked in).
#include <cstdio>

#include "core/shown_text.h"
#include "fltk/desktop.h"
#include "fltk/process.h"
#include "linux/desktop_choice.h"

int main(int argc, char** argv) {
  forms::fltk::OpenStandardStreams();
  // The program is named after its own file, not after argv[0], which whoever starts it sets to
  // anything; a file name that holds control characters shows them replaced. The name starts
  // its messages and is its windows' class.
  const std::string title =
      forms::NameForMessage(forms::TitleFromProgramPath(forms::fltk::ProgramFile(argc > 0 ? argv[0] : "")));
  namespace choice = forms::linux_desktop;
  const choice::Environment env = choice::ReadEnvironment();
  const std::optional<choice::Desktop> desktop = choice::ChooseDesktop(env, &choice::SocketListening);
  if (!desktop) {
    std::fprintf(stderr, "%s: FORMS_BACKEND is %s: set it to x11 or wayland, or leave it unset\n", title.c_str(),
                 forms::QuotedForMessage(env.formsBackend).c_str());
    return 1;
  }
  if (*desktop == choice::Desktop::Wayland) {
    // Forced, or with no X display to go on with, a module that cannot be loaded is an error;
    // else the program goes on with X.
    const bool required = choice::WaylandModuleRequired(env);
    if (const std::optional<int> code = choice::RunOnWayland(title, &ProgramMain, required)) return *code;
    if (required) return 1;
  }
  if (!forms::fltk::OpenDisplay(title)) return 1;
  forms::fltk::Desktop x11(title);  // fonts are read once the first window is shown
  // The title holds no '/', '\\' or '.', and its letters are as the rule leaves them: taken as a
  // path, it gives itself back.
  const int code = forms::Start(x11, title, ProgramMain);
  // Closed on SIGTERM or SIGINT: the windows are gone, and the status tells why, as a shell's does.
  if (const int signal = x11.CaughtSignal()) return 128 + signal;
  return code;
}
