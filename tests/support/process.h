// Programs started for the end-to-end tests, and what waiting for them takes: their output,
// their exit, a folder of their own.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// Polls the condition every 20 ms until it holds or the timeout passes; returns whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s);

// How to start a program: its command line, the environment over the test's own ("NAME=value"
// sets, a bare "NAME" removes), where its output goes and the folder it starts in.
struct Launch {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  std::filesystem::path output;  // stdout and stderr together, appended; inherited when empty
  std::filesystem::path workDir;  // the test's own when empty
  bool closedStreams = false;  // started with stdin, stdout and stderr closed (output unused)
};

// Starts a process; throws when it cannot be started.
pid_t Spawn(const Launch& launch);
// Ends a process started by Spawn (SIGTERM, then SIGKILL if it lingers) and reaps it; pid
// becomes -1.
void Stop(pid_t& pid);

// A program started on the session's display, ended (by its process id) if still running
// when this object goes. It starts with SIGINT, SIGTERM and SIGPIPE at their defaults, as from
// a desktop launcher, whatever the test runner ignores.
class Program {
 public:
  Program(const std::string& path, const std::string& display, const std::vector<std::string>& args = {});
  explicit Program(const Launch& launch);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t Pid() const { return pid_; }
  bool Running();
  // The exit status once the program has ended by itself within the timeout; -1 for a signal.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = 15s);
  // The signal that ended the program, 0 while it runs or when it exited.
  int TermSignal() const { return termSignal_; }

  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  int termSignal_ = 0;
};

// The whole of a text file, empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

// A new empty folder under /tmp, removed with what it holds when this object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace e2e
