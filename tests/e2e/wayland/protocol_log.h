// What a program told its Wayland compositor and heard back, read from the log libwayland writes
// with WAYLAND_DEBUG=1 (one line a message: "[time]  -> wl_surface@3.commit()" sent,
// "[time] wl_pointer@9.enter(12, wl_surface@3, 10.000000, 20.000000)" received): for a
// compositor that gives the tests no pictures and no view of its windows (KWin here).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ProtocolMessage {
  bool sent = false;
  std::string object;  // "wl_surface@3"
  std::string name;    // "commit"
  std::vector<std::string> args;  // as written: "12", "wl_surface@3", "10.000000", "new id wl_buffer@5"

  double Number(std::size_t i) const { return std::stod(args.at(i)); }
  int Int(std::size_t i) const { return std::stoi(args.at(i)); }
};

class ProtocolLog {
 public:
  // Every message in `text` (other lines, the program's own, are left out).
  explicit ProtocolLog(const std::string& text);

  const std::vector<ProtocolMessage>& Messages() const { return messages_; }
  // The messages named `name` (sent or received, as asked), in order.
  std::vector<ProtocolMessage> All(const std::string& name, bool sent) const;
  std::optional<ProtocolMessage> Last(const std::string& name, bool sent) const;
  // The surface that became the window (the one given to xdg_wm_base.get_xdg_surface).
  std::string WindowSurface() const;
  // Where the pointer was on `surface`, in its coordinates, by each of the compositor's enters
  // and motions while the pointer was on it, from the message `from` on.
  std::vector<std::pair<double, double>> PointerTrail(const std::string& surface, std::size_t from = 0) const;

 private:
  std::vector<ProtocolMessage> messages_;
};

}  // namespace e2e
