// What each Wayland end-to-end test starts with: a headless sway (skipped, saying so, where
// sway is not installed), one of the programs on it as its user, the program's window once sway
// shows it, and the user's hands on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "wayland_input.h"
#include "wayland_session.h"
#include "wayland_user.h"

namespace e2e {

class WaylandDesktop : public ::testing::Test {
 protected:
  // Starts the desktop and the program, and waits for its window titled `title`. The program's
  // output (stdout and stderr) goes to Output().
  // `under` is a command the program is run under (strace and its arguments), as its user.
  void Start(const std::string& program, const std::string& title, WaylandOptions options = {},
             const std::vector<std::string>& env = {}, const std::vector<std::string>& under = {}) {
    if (!session_) StartDesktop(options);  // else the test started it first
    if (IsSkipped()) return;
    Launch launch = session_->LaunchOf(program, {}, env, Output());
    launch.argv.insert(std::find(launch.argv.begin(), launch.argv.end(), program), under.begin(), under.end());
    program_ = std::make_unique<Program>(launch);
    // Waited for while the program runs: one that gives up says why at once.
    std::optional<WaylandWindow> w;
    WaitUntil([&] { return (w = session_->WaitForWindow(title, 0ms)) || !program_->Running(); });
    ASSERT_TRUE(w) << "no window titled " << title << " appeared; the program said: " << ReadFile(Output());
    input_ = std::make_unique<WaylandInput>(*session_);
    user_ = std::make_unique<WaylandWindowUser>(*session_, *input_, *w);
  }

  void StartDesktop(WaylandOptions options = {}) {
    try {
      session_ = std::make_unique<WaylandSession>(options);
    } catch (const WaylandUnavailable& e) {
      GTEST_SKIP() << "no Wayland desktop to test on: " << e.what();
    }
  }

  void TearDown() override {
    user_.reset();
    input_.reset();
    program_.reset();
    session_.reset();
  }

  std::filesystem::path Output() const { return output_.Path() / "output"; }
  // The program's lines of output.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(Output()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempDir output_;
  std::unique_ptr<WaylandSession> session_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<WaylandInput> input_;
  std::unique_ptr<WaylandWindowUser> user_;
};

}  // namespace e2e
