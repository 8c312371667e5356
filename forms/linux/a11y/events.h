// Who listens, and what they are told: the registry keeps each reader's event listeners and
// tells of changes; an event no reader asked for is not sent, so a program on a bus with no
// screen reader sends nothing as it changes. Part of the accessibility module.
#pragma once

#include <systemd/sd-bus.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "changes.h"

namespace forms::a11y {

class Listeners {
 public:
  Listeners() = default;
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  // Follows the registry's listeners: their changes are matched first, then the list is asked
  // for, so that no listener falls between; a registry that cannot list them gets every event.
  // Nothing is waited for: listed runs once the list has come, or failed to. False when sd-bus
  // refuses.
  bool Follow(sd_bus* bus, std::function<void()> listed);

  // Sends the event if a reader listens for it; unique is the connection's name on the bus.
  void Send(sd_bus* bus, const std::string& unique, const Event& e) const;

 private:
  static int OnAdded(sd_bus_message* m, void* userdata, sd_bus_error*);
  static int OnRemoved(sd_bus_message* m, void* userdata, sd_bus_error*);
  static int OnMatched(sd_bus_message* reply, void* userdata, sd_bus_error*);
  static int OnListed(sd_bus_message* reply, void* userdata, sd_bus_error*);
  bool Listening(const std::string& type) const;

  std::vector<std::pair<std::string, std::string>> listeners_;  // (reader's bus name, event type)
  bool all_ = false;
  std::function<void()> listed_;
};

}  // namespace forms::a11y
