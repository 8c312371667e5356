/*
 * Keeps a surface's two shared-memory buffers and hands out one the compositor is not reading.
 * Take marks a slot busy and the compositor's release event frees it, so the caller must attach
 * and commit what it takes, or no release comes and the slot stays taken.
 */
#include "buffer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace forms::wayland {


Buffers::~Buffers() {
  for (Slot& slot : slots_) Drop(slot);
}

void Buffers::Released(void* slot, wl_buffer*) { static_cast<Slot*>(slot)->busy = false; }

void Buffers::Drop(Slot& slot) {
  if (slot.buffer) wl_buffer_destroy(slot.buffer);
  if (slot.memory) munmap(slot.memory, slot.bytes);
  slot = Slot{};
}

bool Buffers::Make(Slot& slot, int width, int height) {
  // Take passes only slots that are not busy. A failure after this leaves the slot empty, and a
  // later Take tries again.
  Drop(slot);
  // Four bytes a pixel with no padding: 100 by 30 gives rows of 400 bytes and 12000 in all.
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  // Memory of its own, with no name anywhere in the file system.
  const int fd = memfd_create("forms-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return false;
  }
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
  slot.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and the mapping outlives the descriptor closed next.
  wl_shm_pool_destroy(pool);
  close(fd);
  static const wl_buffer_listener listener = {.release = &Buffers::Released};
  // The event carries the slot's address, so slots must not move while their buffers exist.
  wl_buffer_add_listener(slot.buffer, &listener, &slot);
  slot.memory = memory;
  slot.bytes = bytes;
  slot.width = width;
  slot.height = height;
  return true;
}

Buffers::Free Buffers::Take(int width, int height) {
  // One of the right size first, then any the compositor let go of, made again at the size.
  Slot* chosen = nullptr;
  for (Slot& slot : slots_) {
    if (!slot.busy && slot.buffer && slot.width == width && slot.height == height) chosen = &slot;
  }
  for (Slot& slot : slots_) {
    if (!chosen && !slot.busy) chosen = &slot;
  }
  if (!chosen) return {nullptr, nullptr, width, height};
  if ((!chosen->buffer || chosen->width != width || chosen->height != height) && !Make(*chosen, width, height)) {
    return {nullptr, nullptr, width, height};
  }
  chosen->busy = true;
  return {chosen->buffer, static_cast<std::uint32_t*>(chosen->memory), width, height};
}

}  // namespace forms::wayland
