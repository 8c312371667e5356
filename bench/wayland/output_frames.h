// The frames sway presents on its output, seen from the compositor: taken with wlr-screencopy
// (copy_with_damage, so that an output that does not change is not copied), each with the time
// sway gives it, the moment it committed the frame to the output.
//
//   OutputFrames frames(session);
//   frames.Start();            // from here on, each frame that changes something is kept
//   ... exec a program, wait ...
//   for (const PresentedFrame& f : frames.Stop()) f.Region(window.content) ...
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "picture.h"
#include "wayland_session.h"

struct wl_display;
struct wl_shm;
struct wl_output;
struct zwlr_screencopy_manager_v1;

namespace e2e {

// One output frame: its pixels as the compositor copied them (a wl_shm format of 32-bit pixels).
struct PresentedFrame {
  // The frame's presentation, on CLOCK_MONOTONIC (the clock std::chrono::steady_clock reads).
  std::chrono::steady_clock::time_point presented;
  // When its pixels were here: the compositor's copy and the message after the presentation.
  std::chrono::steady_clock::time_point received;
  int width = 0, height = 0, stride = 0;
  std::uint32_t format = 0;
  bool yInverted = false;
  std::vector<std::uint8_t> pixels;

  // The pixels of `area` (output pixels; the part outside the frame left out), top row first.
  Picture Region(const Rect& area) const;
};

class OutputFrames {
 public:
  // A client of the session's desktop of its own; throws when sway offers no screencopy.
  explicit OutputFrames(const WaylandSession& session);
  ~OutputFrames();
  OutputFrames(const OutputFrames&) = delete;
  OutputFrames& operator=(const OutputFrames&) = delete;

  // Starts taking frames and returns once the output has stayed unchanged for `quiet` (what a
  // program left behind has been presented): the frames kept are those presented after.
  void Start(std::chrono::milliseconds quiet = 100ms);
  // Stops; the frames presented since Start, in order. Throws what went wrong while taking them.
  std::vector<PresentedFrame> Stop();

 private:
  struct Pending;
  void Run(std::chrono::milliseconds quiet);
  // The steps of the thread that takes the frames; what the callbacks call.
  void Request(Pending& frame);
  void Copy(Pending& frame);
  void Keep(const Pending& frame, std::chrono::steady_clock::time_point presented);
  void Disconnect();

  wl_display* display_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_output* output_ = nullptr;
  zwlr_screencopy_manager_v1* manager_ = nullptr;
  int stopPipe_[2] = {-1, -1};

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool quiet_ = false;  // frames are kept from then on
  std::exception_ptr error_;
  std::vector<PresentedFrame> frames_;
};

}  // namespace e2e
