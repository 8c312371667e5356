/*
 * Copies the compositor's output into memory each time it changes and hands the pictures back with
 * the times they were shown. The constructor opens a Wayland connection of its own and binds what
 * copying needs; Start launches a thread running Run and blocks until the output has stayed
 * unchanged for the given time; Stop ends the thread and returns the frames taken since. Within
 * Run one Pending at a time goes from Request through Copy to Keep, driven by the compositor's
 * events. The mutex guards quiet_, error_ and frames_, which both threads touch; the connection is
 * the thread's alone while it runs.
 */
#include "output_frames.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// A wl_shm buffer the frames are copied into, made again when the frame's layout changes.
struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  void* data = MAP_FAILED;
  std::size_t size = 0;
  std::uint32_t format = 0;
  int width = 0, height = 0, stride = 0;

  ~ShmBuffer() { Release(); }
  void Release() {
    if (buffer) wl_buffer_destroy(buffer);
    if (data != MAP_FAILED) munmap(data, size);
    buffer = nullptr;
    data = MAP_FAILED;
  }
  // Does nothing while the layout is unchanged, so successive frames share one mapping. A failure
  // below leaves buffer null, which makes the next call start over rather than take the half-made
  // state for a match.
  void Fit(wl_shm* shm, std::uint32_t f, int w, int h, int s) {
    if (buffer && f == format && w == width && h == height && s == stride) return;
    Release();
    format = f, width = w, height = h, stride = s;
    // The stride is in bytes and already covers the whole row: 720 rows of 5120 bytes make
    // 3,686,400.
    size = static_cast<std::size_t>(s) * static_cast<std::size_t>(h);
    const int fd = memfd_create("output-frame", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (fd >= 0) close(fd);
      throw std::runtime_error("cannot make a shared-memory buffer for the output's frames");
    }
    data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
      close(fd);
      throw std::runtime_error("cannot map the output frames' buffer");
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    buffer = wl_shm_pool_create_buffer(pool, 0, w, h, s, f);
    // Pool and descriptor are needed only to create the buffer: the buffer keeps the pool's memory
    // alive at the compositor, and the mapping here outlasts the closed descriptor.
    wl_shm_pool_destroy(pool);
    close(fd);
  }
};

// The four layouts Region can decode: four bytes a pixel, eight bits a channel, red and blue in
// either order. Offers of another format are passed over.
bool Readable(std::uint32_t format) {
  return format == WL_SHM_FORMAT_ARGB8888 || format == WL_SHM_FORMAT_XRGB8888 ||
         format == WL_SHM_FORMAT_ABGR8888 || format == WL_SHM_FORMAT_XBGR8888;
}

// A time sway gives, after a check that it is on the clock the probe reads: a frame is
// presented before its ready event arrives, and not long before.
Clock::time_point Presented(std::uint32_t secHi, std::uint32_t secLo, std::uint32_t nsec) {
  // The seconds come as two 32-bit halves. The high one is widened before the shift, since
  // shifting a 32-bit value by 32 is undefined; halves 1 and 5 give 4294967301 s.
  const auto since = std::chrono::seconds((static_cast<std::int64_t>(secHi) << 32) | secLo) +
                     std::chrono::nanoseconds(nsec);
  const Clock::time_point at{std::chrono::duration_cast<Clock::duration>(since)};
  const auto age = Clock::now() - at;
  if (nsec > 999'999'999 || age < 0s || age > 1s)
    throw std::runtime_error("sway's frame times are not on CLOCK_MONOTONIC (a frame " +
                             std::to_string(std::chrono::duration<double>(age).count()) + " s old)");
  return at;
}

}  // namespace

// Cuts the area to the frame and returns the rectangle really covered, not the one asked for: x -5
// with width 20 becomes x 0 with width 15. An area wholly outside yields zero width or height and
// no pixels.
Picture PresentedFrame::Region(const Rect& area) const {
  const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.w, width), y1 = std::min(area.y + area.h, height);
  const bool bgr = format == WL_SHM_FORMAT_ABGR8888 || format == WL_SHM_FORMAT_XBGR8888;
  std::vector<Color> out;
  out.reserve(static_cast<std::size_t>(std::max(0, x1 - x0)) * static_cast<std::size_t>(std::max(0, y1 - y0)));
  for (int y = y0; y < y1; ++y) {
    // An inverted frame stores its bottom row first: with height 200, y 0 is read from row 199.
    const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(yInverted ? height - 1 - y : y) * stride;
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = row + 4 * x;  // little-endian 32-bit pixels
      out.push_back(bgr ? Color{p[0], p[1], p[2]} : Color{p[2], p[1], p[0]});
    }
  }
  return {{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)}, std::move(out)};
}

// The frame being taken: created, its buffer's layout told, copied once the output changes.
struct OutputFrames::Pending {
  OutputFrames* owner = nullptr;
  zwlr_screencopy_frame_v1* frame = nullptr;
  // Belongs to Run and outlives the single frame; Request carries it over when it resets the rest.
  ShmBuffer* buffer = nullptr;
  std::uint32_t format = 0;
  int width = 0, height = 0, stride = 0;
  bool shmOffered = false, yInverted = false, copying = false, done = false;
  Clock::time_point copied;  // when the copy was asked for
  // Set by the event callbacks in place of throwing; Run turns it into an exception on its next
  // pass.
  std::string failure;
};

OutputFrames::OutputFrames(const WaylandSession& session) {
  const std::string path = (session.RuntimeDir() / session.SocketName()).string();
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot connect to the desktop's socket " + path);
  }
  display_ = wl_display_connect_to_fd(fd);
  if (!display_) {
    close(fd);
    throw std::runtime_error("cannot speak Wayland on " + path);
  }
  static const wl_registry_listener registryListener{
      [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
        auto* self = static_cast<OutputFrames*>(data);
        if (std::strcmp(interface, wl_shm_interface.name) == 0) {
          self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (std::strcmp(interface, wl_output_interface.name) == 0 && !self->output_) {
          // The first output announced is the one copied; later ones are ignored.
          self->output_ = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && version >= 2) {
          // copy_with_damage came with version 2; version 3 tells when the buffer types are all told.
          self->manager_ = static_cast<zwlr_screencopy_manager_v1*>(
              wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, std::min(version, 3u)));
        }
      },
      [](void*, wl_registry*, std::uint32_t) {}};
  wl_registry* registry = wl_display_get_registry(display_);
  wl_registry_add_listener(registry, &registryListener, this);
  // The compositor announces its present globals before it answers the roundtrip, so a pointer
  // still null afterwards means the interface is not offered in a usable version.
  const bool answered = wl_display_roundtrip(display_) >= 0;
  wl_registry_destroy(registry);
  if (!answered || !shm_ || !output_ || !manager_ || pipe2(stopPipe_, O_CLOEXEC) != 0) {
    // Worked out before Disconnect, which clears manager_. Disconnect is called by hand because a
    // constructor that throws gets no destructor call.
    const bool noScreencopy = answered && !manager_;
    Disconnect();
    throw std::runtime_error(noScreencopy ? "the compositor offers no zwlr_screencopy_manager_v1 (version 2 or later)"
                                          : "the desktop offers no output or shared memory to copy it into");
  }
}

OutputFrames::~OutputFrames() {
  if (thread_.joinable()) {
    try {
      Stop();
    } catch (const std::exception&) {
      // Going away: what went wrong no longer matters.
    }
  }
  Disconnect();
}

// Copes with a partly set up object, as the constructor calls it on failure. The bound objects go
// before the display they belong to, and everything is reset so that a second call does nothing.
void OutputFrames::Disconnect() {
  if (manager_) zwlr_screencopy_manager_v1_destroy(manager_);
  if (output_) wl_output_destroy(output_);
  if (shm_) wl_shm_destroy(shm_);
  if (display_) wl_display_disconnect(display_);
  for (int& fd : stopPipe_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  manager_ = nullptr, output_ = nullptr, shm_ = nullptr, display_ = nullptr;
}

void OutputFrames::Start(std::chrono::milliseconds quiet) {
  if (thread_.joinable()) throw std::logic_error("OutputFrames::Start while taking frames");
  {
    std::lock_guard lock(mutex_);
    quiet_ = false;
    error_ = nullptr;
    frames_.clear();
  }
  thread_ = std::thread([this, quiet] { Run(quiet); });
  std::unique_lock lock(mutex_);
  // Allows five seconds beyond the quiet time: for 500 ms it gives up after 5.5 s. The thread's
  // failure ends the wait too.
  if (!changed_.wait_for(lock, quiet + 5s, [&] { return quiet_ || error_; })) {
    // Stop takes the same mutex and joins a thread that may be waiting for it, so holding the lock
    // here would deadlock.
    lock.unlock();
    Stop();
    throw std::runtime_error("the output kept changing: never " + std::to_string(quiet.count()) + " ms unchanged");
  }
  if (error_) {
    lock.unlock();
    Stop();  // rethrows it
  }
}

std::vector<PresentedFrame> OutputFrames::Stop() {
  if (thread_.joinable()) {
    const char stop = 1;
    if (write(stopPipe_[1], &stop, 1) != 1) throw std::runtime_error("cannot stop taking frames");
    thread_.join();
    char drained;
    // Run only polls the pipe and leaves the byte in it; left there, it would end the next run at
    // once.
    if (read(stopPipe_[0], &drained, 1) != 1) throw std::runtime_error("cannot stop taking frames");
  }
  std::lock_guard lock(mutex_);
  // A failure in the thread takes precedence over the frames, which are then not returned; the
  // next Start drops them.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  return std::exchange(frames_, {});
}

void OutputFrames::Request(Pending& next) {
  static const zwlr_screencopy_frame_v1_listener listener{
      .buffer =
          [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width, std::uint32_t height,
             std::uint32_t stride) {
            auto* p = static_cast<Pending*>(data);
            // One event comes for each buffer type and the first usable one wins. A stride below
            // four bytes a pixel would make Region read past the row.
            if (p->shmOffered || !Readable(format) || stride < 4 * width) return;
            p->shmOffered = true;
            p->format = format;
            p->width = static_cast<int>(width), p->height = static_cast<int>(height);
            p->stride = static_cast<int>(stride);
            // Before version 3 no event closes the list of buffer types, so the copy starts from
            // the first usable offer.
            if (zwlr_screencopy_frame_v1_get_version(p->frame) < 3) p->owner->Copy(*p);  // no buffer_done
          },
      .flags = [](void* data, zwlr_screencopy_frame_v1*,
                  std::uint32_t flags) { static_cast<Pending*>(data)->yInverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT; },
      .ready =
          [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t secHi, std::uint32_t secLo, std::uint32_t nsec) {
            auto* p = static_cast<Pending*>(data);
            try {  // nothing is thrown through libwayland
              p->owner->Keep(*p, Presented(secHi, secLo, nsec));
            } catch (const std::exception& e) {
              p->failure = e.what();
            }
            p->done = true;
          },
      .failed = [](void* data,
                   zwlr_screencopy_frame_v1*) { static_cast<Pending*>(data)->failure = "sway failed to copy a frame"; },
      .damage = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
      .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
      .buffer_done =
          [](void* data, zwlr_screencopy_frame_v1*) {
            auto* p = static_cast<Pending*>(data);
            if (!p->shmOffered) p->failure = "sway offers no shared-memory buffer of a known format for its frames";
            else p->owner->Copy(*p);
          },
  };
  ShmBuffer* buffer = next.buffer;
  next = Pending{};
  next.owner = this;
  next.buffer = buffer;
  next.frame = zwlr_screencopy_manager_v1_capture_output(manager_, 0, output_);
  // The callbacks get the address of next, so it must stay in place while the frame lives; Run
  // holds it as a local for its whole length.
  zwlr_screencopy_frame_v1_add_listener(next.frame, &listener, &next);
}

void OutputFrames::Copy(Pending& p) {
  try {
    p.buffer->Fit(shm_, p.format, p.width, p.height, p.stride);
  } catch (const std::exception& e) {
    p.failure = e.what();
    return;
  }
  // The compositor holds this copy back until the output changes, so a ready event means a change
  // and its absence means quiet.
  zwlr_screencopy_frame_v1_copy_with_damage(p.frame, p.buffer->buffer);
  p.copying = true;
  p.copied = Clock::now();
}

void OutputFrames::Keep(const Pending& p, Clock::time_point presented) {
  std::lock_guard lock(mutex_);
  if (!quiet_) return;  // still presenting what was there before
  const auto* bytes = static_cast<const std::uint8_t*>(p.buffer->data);
  // The pixels are copied out because the next frame is written into the same shared memory.
  frames_.push_back({presented, Clock::now(), p.width, p.height, p.stride, p.format, p.yInverted,
                     std::vector<std::uint8_t>(bytes, bytes + p.buffer->size)});
}

void OutputFrames::Run(std::chrono::milliseconds quiet) {
  ShmBuffer buffer;
  Pending p;
  p.buffer = &buffer;
  const auto fail = [](const char* what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); };
  try {
    Request(p);
    bool quietSeen = false;
    while (true) {
      // Checked before done, since a frame whose time was rejected has both set and must end the
      // run, not be followed by another.
      if (!p.failure.empty()) throw std::runtime_error(p.failure);
      if (p.done) {
        zwlr_screencopy_frame_v1_destroy(p.frame);
        Request(p);
      }
      // Waits for the compositor; while not yet quiet, no longer than the quiet time.
      int timeout = -1;
      if (!quietSeen && p.copying) {
        // Rounded up so that poll does not wake just short of the deadline and spin: 12.3 ms left
        // waits 13. An overdue deadline becomes 0, as poll takes a negative timeout for no limit.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(p.copied + quiet - Clock::now());
        timeout = static_cast<int>(std::max<long long>(0, left.count()));
      }
      // Succeeds only with an empty event queue, and must then be matched by one read or one
      // cancel on every path, the failing ones included.
      while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) fail("lost the desktop");
      }
      // EAGAIN means the socket is full; what remains is sent by a later flush.
      if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display_);
        fail("lost the desktop");
      }
      pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (poll(fds, 2, timeout) < 0 && errno != EINTR) {
        wl_display_cancel_read(display_);
        fail("poll");
      }
      // Any flag counts, hang-up included, so that the read reports a lost connection. After an
      // interrupted poll the flags are still zero and the read is cancelled.
      if (fds[0].revents) {
        if (wl_display_read_events(display_) < 0) fail("lost the desktop");
      } else {
        wl_display_cancel_read(display_);
      }
      if (wl_display_dispatch_pending(display_) < 0) fail("lost the desktop");
      // Comes after the dispatch, so a frame whose ready event was just read is still kept.
      if (fds[1].revents & POLLIN) break;
      // Each change restarts the count through a new copy: with 500 ms of quiet and a change at
      // 300 ms, this holds from about 800 ms. The copy then outstanding brings the first frame
      // that is kept.
      if (!quietSeen && p.copying && !p.done && Clock::now() >= p.copied + quiet) {
        quietSeen = true;
        std::lock_guard lock(mutex_);
        quiet_ = true;
        changed_.notify_all();
      }
    }
  } catch (const std::exception&) {
    // An exception leaving the thread would end the program, so it is stored for Stop to rethrow,
    // and Start is woken in case it still waits.
    std::lock_guard lock(mutex_);
    error_ = std::current_exception();
    changed_.notify_all();
  }
  // The frame goes before the buffer it may still be copied into. Destroying only queues requests,
  // so the flush is what sends them.
  if (p.frame) zwlr_screencopy_frame_v1_destroy(p.frame);
  buffer.Release();
  wl_display_flush(display_);
}

}  // namespace e2e
