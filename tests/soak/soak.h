// Helpers for long runs on the headless backend.
#pragma once

#include <fstream>
#include <unistd.h>

// Resident memory of this process in KiB.
inline long ResidentKiB() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
