/*
 * Turns the log into a list of messages, one for each line the regular expression matches, in the
 * log's order. The constructor alone fills the list, and the queries only read it. A query that
 * finds nothing gives an empty result, not an error.
 */
#include "protocol_log.h"

#include <regex>
#include <sstream>

namespace e2e {

ProtocolLog::ProtocolLog(const std::string& text) {
  static const std::regex line(R"(^\[[ 0-9.]+\]\s+(-> )?([A-Za-z0-9_]+@[0-9]+)\.([A-Za-z0-9_]+)\((.*)\)\s*$)");
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (!std::regex_match(l, m, line)) continue;
    // The arrow's group takes part in the match only when the arrow is there, which tells sent
    // from received.
    ProtocolMessage message{m[1].matched, m[2], m[3], {}};
    // Arguments are split at commas outside quotes (a title may hold one).
    const std::string args = m[4];
    // From 12, "a, b" come two arguments, the second with its quotes and inner space: only spaces
    // that begin an argument are dropped.
    std::string arg;
    bool quoted = false;
    for (const char c : args) {
      if (c == '"') quoted = !quoted;
      if (c == ',' && !quoted) {
        message.args.push_back(arg);
        arg.clear();
      } else if (!(c == ' ' && arg.empty())) {
        arg += c;
      }
    }
    // Empty parentheses leave nothing here, so commit() has no arguments.
    if (!arg.empty()) message.args.push_back(arg);
    messages_.push_back(std::move(message));
  }
}

std::vector<ProtocolMessage> ProtocolLog::All(const std::string& name, bool sent) const {
  std::vector<ProtocolMessage> out;
  for (const ProtocolMessage& m : messages_) {
    if (m.name == name && m.sent == sent) out.push_back(m);
  }
  return out;
}

std::optional<ProtocolMessage> ProtocolLog::Last(const std::string& name, bool sent) const {
  const std::vector<ProtocolMessage> all = All(name, sent);
  if (all.empty()) return std::nullopt;
  return all.back();
}

std::string ProtocolLog::WindowSurface() const {
  const auto get = Last("get_xdg_surface", true);
  return get && get->args.size() == 2 ? get->args[1] : "";
}

std::vector<std::pair<double, double>> ProtocolLog::PointerTrail(const std::string& surface, std::size_t from) const {
  std::vector<std::pair<double, double>> trail;
  // A motion names no surface, so the last enter or leave decides whose it is. Enters before
  // `from` still set this, so that a pointer already on the surface has its later motions counted.
  bool on = false;
  for (std::size_t i = 0; i < messages_.size(); ++i) {
    const ProtocolMessage& m = messages_[i];
    if (m.sent || m.object.rfind("wl_pointer@", 0) != 0) continue;
    if (m.name == "enter" && m.args.size() == 4) {
      on = m.args[1] == surface;
      if (on && i >= from) trail.emplace_back(m.Number(2), m.Number(3));
    } else if (m.name == "leave") {
      on = false;
    } else if (m.name == "motion" && m.args.size() == 3 && on && i >= from) {
      trail.emplace_back(m.Number(1), m.Number(2));
    }
  }
  return trail;
}

}  // namespace e2e
