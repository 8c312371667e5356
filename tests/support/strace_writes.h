// What a program wrote to the file system, read from a strace log: the desktop tests run the
// programs under `strace -f -e <kStraceWriteCalls>` and expect no line back from Writes.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// strace's -e argument: the calls that create, change or remove a file.
extern const char* const kStraceWriteCalls;

// The lines of a strace log that write a file outside /dev: any of those calls, but an open
// only with a flag that writes, creates or truncates.
std::vector<std::string> Writes(const std::string& log);

}  // namespace e2e
