// The fonts the Linux desktops draw captions with, read through fontconfig: once, before the
// first caption is measured or drawn, by either backend.
#pragma once

#include <string>

namespace forms::linux_desktop {

// True when fontconfig lists at least one font. Otherwise writes one line to stderr, starting
// with title, that says what is missing and what to install or set (or that the process may
// open no more files, which fontconfig reports as a configuration it cannot open), and returns
// false: FLTK would end the program itself at the first caption with a message of its own, and
// cairo would draw none. When no font has Cyrillic letters, the captions would be blank: a line
// says so, and true is returned.
bool FontsInstalled(const std::string& title);

}  // namespace forms::linux_desktop
