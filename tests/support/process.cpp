/*
 * Starts child processes with a chosen environment, output, folder and signal state, and follows
 * them until they are reaped. Spawn does the launching; a Program keeps the resulting pid and
 * learns of its end through Running, which WaitExit polls and which stores the status for later
 * calls. Once a status is stored the pid is no longer the program's, so Signal and the destructor
 * leave it alone.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

pid_t Spawn(const Launch& launch) {
  const auto named = [](const std::string& entry, const std::string& key) {
    // The "=" belongs to the match: an override of HOMEPAGE must not drop the inherited HOME.
    return entry == key || entry.rfind(key + "=", 0) == 0;
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    const bool overridden = std::any_of(launch.env.begin(), launch.env.end(),
                                        [&](const std::string& x) { return named(x, key); });
    if (!overridden) env.push_back(entry);
  }
  for (const std::string& e : launch.env) {
    if (e.find('=') != std::string::npos) env.push_back(e);
  }
  // These arrays point into the strings of launch.argv and env, so neither may change before
  // posix_spawnp returns. Both end with the null pointer that exec needs.
  std::vector<char*> args, envp;
  for (const std::string& a : launch.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (launch.closedStreams) {
    for (const int fd : {0, 1, 2}) posix_spawn_file_actions_addclose(&actions, fd);
  } else if (!launch.output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, launch.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order added, so stdout has to be opened before it is duplicated onto
    // stderr.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (!launch.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.workDir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  // Ignored signals and the signal mask both pass through exec. Without these attributes a child
  // could inherit an ignored or blocked SIGTERM and sit out the grace period in Stop.
  for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int err =
      posix_spawnp(&pid, launch.argv[0].c_str(), &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) throw std::runtime_error("cannot start " + launch.argv[0] + ": " + std::strerror(err));
  return pid;
}

void Stop(pid_t& pid) {
  // kill takes 0 as the caller's process group and -1 as every process it may signal, so a pid
  // already stopped must not get past here.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // A process that ignores SIGTERM for two seconds is killed outright.
  const auto deadline = Clock::now() + 2s;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  pid = -1;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // The condition is tested before the deadline, so it runs at least once even with a timeout of
    // zero.
    if (condition()) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// ---- Program ----

Program::Program(const std::string& path, const std::string& display, const std::vector<std::string>& args)
    : Program([&] {
        Launch launch{{path}, {"DISPLAY=" + display}, {}, {}};
        launch.argv.insert(launch.argv.end(), args.begin(), args.end());
        return launch;
      }()) {}

Program::Program(const Launch& launch) : pid_(Spawn(launch)) {}

Program::~Program() {
  if (!status_) Stop(pid_);
}

bool Program::Running() {
  if (status_) return false;
  int status = 0;
  // This call reaps the child, which works only once, so the result is stored and answers later
  // calls. An exit with 3 gives status 3 and signal 0; an end by SIGTERM gives -1 and SIGTERM.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  termSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return false;
}

void Program::Signal(int signal) {
  if (!status_) kill(pid_, signal);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TempDir::TempDir() {
  char dir[] = "/tmp/forms-e2e-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("cannot make a temporary folder");
  path_ = dir;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::optional<int> Program::WaitExit(std::chrono::milliseconds timeout) {
  WaitUntil([&] { return !Running(); }, timeout);
  return status_;
}

}  // namespace e2e
