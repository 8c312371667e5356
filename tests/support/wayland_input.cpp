/*
 * Starts the input driver as a child process with a pipe to its standard input and another from
 * its standard output, then turns each user action into one line of text. The public methods go
 * through Command, which blocks until the driver has answered, so actions reach the compositor in
 * the order they are called.
 */
#include "wayland_input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace e2e {

WaylandInput::WaylandInput(const WaylandSession& session) {
  // A driver that has gone is reported by the next command, not by SIGPIPE ending the test.
  signal(SIGPIPE, SIG_IGN);
  const Rect desktop = session.OutputRect();
  int in[2], out[2];
  // Close-on-exec keeps the pipes' original descriptors out of the driver, while the copies made
  // by adddup2 as 0 and 1 survive. If the driver held the write end of its own input, closing to_
  // would never give it end of file.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& e : session.Environment()) {
    if (e.find('=') != std::string::npos) env.push_back(e);
  }
  // Run as the desktop's user, as its programs are: KWin offers its fake input only to a client
  // whose program it can read in /proc.
  std::vector<std::string> argv =
      session.LaunchOf(WAYLAND_INPUT_DRIVER, {std::to_string(desktop.w), std::to_string(desktop.h)}).argv;
  // These pointers lead into the strings of argv and env, so neither vector may change before the
  // spawn.
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const int err = posix_spawnp(&driver_, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // With the driver's ends closed here, a read from from_ returns 0 once the driver has exited,
  // instead of waiting.
  close(in[0]);
  close(out[1]);
  to_ = in[1];
  from_ = out[0];
  if (err != 0) throw std::runtime_error("cannot start the input driver: " + std::string(std::strerror(err)));
  // The first answer says the virtual devices are in place.
  Command("");
}

WaylandInput::~WaylandInput() {
  // End of file on its input ends the driver's command loop, so this comes before Stop.
  if (to_ >= 0) close(to_);
  if (from_ >= 0) close(from_);
  Stop(driver_);
}

void WaylandInput::Command(const std::string& line) {
  const std::string sent = line + "\n";
  if (write(to_, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size()))
    throw std::runtime_error("the input driver has gone (" + line + ")");
  pollfd p{from_, POLLIN, 0};
  while (pending_.find('\n') == std::string::npos) {
    // The ten seconds apply to each wait for more bytes, not to the whole answer.
    if (poll(&p, 1, 10000) <= 0) throw std::runtime_error("the input driver does not answer (" + line + ")");
    char buf[256];
    const ssize_t n = read(from_, buf, sizeof buf);
    if (n <= 0) throw std::runtime_error("the input driver has gone (" + line + ")");
    pending_.append(buf, static_cast<std::size_t>(n));
  }
  const std::string answer = pending_.substr(0, pending_.find('\n'));
  // The extra one drops the newline: "ok\n" takes three bytes, and what follows stays for the next
  // call.
  pending_.erase(0, answer.size() + 1);
  if (answer != "ok") throw std::runtime_error("input driver: " + answer + " (" + line + ")");
}

void WaylandInput::MovePointer(int x, int y) { Command("move " + std::to_string(x) + " " + std::to_string(y)); }
void WaylandInput::Press() { Command("press"); }
void WaylandInput::Release() { Command("release"); }
void WaylandInput::Click() {
  Press();
  Release();
}
void WaylandInput::Type(const std::string& keys) { Command("key " + keys); }
void WaylandInput::KeyDown(const std::string& key) { Command("keydown " + key); }
void WaylandInput::KeyUp(const std::string& key) { Command("keyup " + key); }

}  // namespace e2e
