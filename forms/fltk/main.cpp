// The process entry point of a program built on the Linux desktop backend.
#include "fltk/fltk_desktop.h"

int main(int argc, char** argv) {
  forms::fltk::Desktop desktop;
  return forms::Start(desktop, argc > 0 ? argv[0] : "", ProgramMain);
}
