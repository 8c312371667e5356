// The pictures a Wayland program hands its compositor, read from the program's own memory: its
// shared-memory buffers (memfd files named "forms-buffer", mapped in the program, XRGB8888 rows
// of 4 bytes a pixel), for a compositor that gives the tests no pictures (KWin here). Reading
// another process's memory needs the right to trace it: the tests' own child, or root.
#pragma once

#include <sys/types.h>

#include <vector>

#include "picture.h"

namespace e2e {

// Every buffer of exactly width x height pixels the program has mapped now, in its pixels, that
// holds a whole picture: the same when read twice, a tenth of a second apart (one being painted
// while it is read is left out).
std::vector<Picture> ProgramBuffers(pid_t pid, int width, int height);

}  // namespace e2e
