// The pixels a surface shows: shared-memory buffers the compositor reads, two per surface so
// that one is drawn while the compositor still holds the other.
#pragma once

#include <cstdint>

struct wl_shm;
struct wl_buffer;

namespace forms::wayland {

class Buffers {
 public:
  explicit Buffers(wl_shm* shm) : shm_(shm) {}
  ~Buffers();
  Buffers(const Buffers&) = delete;
  Buffers& operator=(const Buffers&) = delete;

  struct Free {
    wl_buffer* buffer;
    std::uint32_t* pixels;  // XRGB8888, rows of width pixels
    int width, height;
  };
  // A buffer of that size the compositor does not hold, made when needed; null pixels when the
  // memory cannot be had.
  Free Take(int width, int height);

 private:
  struct Slot {
    wl_buffer* buffer = nullptr;
    void* memory = nullptr;
    std::size_t bytes = 0;
    int width = 0, height = 0;
    bool busy = false;
  };
  static void Released(void* slot, wl_buffer*);
  static void Drop(Slot& slot);
  bool Make(Slot& slot, int width, int height);

  wl_shm* shm_;
  Slot slots_[2];
};

}  // namespace forms::wayland
