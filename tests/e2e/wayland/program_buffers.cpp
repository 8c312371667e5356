/*
 * Copies a process's buffers out of /proc twice and turns those that did not change in between
 * into pictures. Read picks the mappings by name and size from the maps file and takes their bytes
 * from mem; ProgramBuffers then pairs the two copies by start address. The process runs on
 * meanwhile, so a buffer that is repainted or unmapped along the way is dropped, not reported as
 * an error.
 */
#include "program_buffers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace e2e {

namespace {

struct Mapped {
  std::uintptr_t start;
  std::vector<std::uint8_t> bytes;
};

std::vector<Mapped> Read(pid_t pid, std::size_t bytes) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream maps(proc + "/maps");
  const int mem = open((proc + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (!maps || mem < 0) throw std::runtime_error("cannot read the memory of process " + std::to_string(pid));
  std::vector<Mapped> out;
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/memfd:forms-buffer") == std::string::npos) continue;
    std::uintptr_t start = 0, end = 0;
    char dash = 0;
    std::istringstream in(line);
    in >> std::hex >> start >> dash >> end;
    // With 4096-byte pages, 550 x 352 pixels need 774400 bytes and are mapped as 190 pages, 778240
    // bytes: less than one page over, so kept.
    if (end - start < bytes || end - start >= bytes + 4096) continue;  // a mapping is whole pages
    std::vector<std::uint8_t> raw(bytes);
    // The addresses in maps serve as offsets into mem. A short or failed read skips the mapping,
    // which may be gone since maps was read.
    if (pread(mem, raw.data(), bytes, static_cast<off_t>(start)) != static_cast<ssize_t>(bytes)) continue;
    out.push_back({start, std::move(raw)});
  }
  close(mem);
  return out;
}

}  // namespace

std::vector<Picture> ProgramBuffers(pid_t pid, int width, int height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
  const std::vector<Mapped> first = Read(pid, bytes);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::vector<Mapped> second = Read(pid, bytes);
  std::vector<Picture> out;
  for (const Mapped& a : first) {
    const bool settled = std::any_of(second.begin(), second.end(),
                                     [&](const Mapped& b) { return b.start == a.start && b.bytes == a.bytes; });
    if (!settled) continue;
    std::vector<Color> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // XRGB8888 is a little-endian 32-bit word: blue, green, red, unused in memory.
      pixels[i] = {a.bytes[i * 4 + 2], a.bytes[i * 4 + 1], a.bytes[i * 4]};
    }
    out.emplace_back(Rect{0, 0, width, height}, std::move(pixels));
  }
  return out;
}

}  // namespace e2e
