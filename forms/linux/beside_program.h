// Where a module of the programs lies: installed beside the program, at a path relative to the
// program's folder (the same in the build tree as in an installed one).
#pragma once

#include <unistd.h>

#include <string>

namespace forms::linux_desktop {

// The path of relative from the program's own folder; empty when the program cannot be found.
inline std::string BesideProgram(const std::string& relative) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, static_cast<std::size_t>(n));
  path.erase(path.rfind('/') + 1);
  return path + relative;
}

}  // namespace forms::linux_desktop
