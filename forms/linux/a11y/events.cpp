/*
 * Keeps a copy of the registry's (reader, event type) pairs and uses it to decide whether an event
 * goes out as a signal. Follow queues two signal matches and one list request; their callbacks run
 * later, as the bus is processed, and fill or trim the pairs. A match or list request answered
 * with an error makes Listening accept any type from then on. The callbacks reach the object
 * through a raw pointer, so it must outlive them.
 */
#include "events.h"

#include "objects.h"

namespace forms::a11y {

namespace {

constexpr const char* kRegistryPath = "/org/a11y/atspi/registry";
constexpr const char* kRegistry = "org.a11y.atspi.Registry";

Listeners& Self(void* userdata) { return *static_cast<Listeners*>(userdata); }

}  // namespace

bool Listeners::Follow(sd_bus* bus, std::function<void()> listed) {
  listed_ = std::move(listed);
  return sd_bus_match_signal_async(bus, nullptr, kRegistry, kRegistryPath, kRegistry, "EventListenerRegistered",
                                   OnAdded, OnMatched, this) >= 0 &&
         sd_bus_match_signal_async(bus, nullptr, kRegistry, kRegistryPath, kRegistry, "EventListenerDeregistered",
                                   OnRemoved, OnMatched, this) >= 0 &&
         sd_bus_call_method_async(bus, nullptr, kRegistry, kRegistryPath, kRegistry, "GetRegisteredEvents", OnListed,
                                  this, "") >= 0;
}

int Listeners::OnMatched(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  // A match that was turned down would let the pairs go stale, so events are sent unfiltered
  // instead; nothing sets all_ back to false.
  if (sd_bus_message_is_method_error(reply, nullptr)) Self(userdata).all_ = true;
  return 0;
}

int Listeners::OnListed(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  Listeners& self = Self(userdata);
  if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_enter_container(reply, 'a', "(ss)") < 0) {
    self.all_ = true;
  } else {
    // Both strings live inside the message, so the pair copies them. They are appended, since
    // OnAdded may have stored pairs already.
    const char* reader = nullptr;
    const char* event = nullptr;
    while (sd_bus_message_read(reply, "(ss)", &reader, &event) > 0) self.listeners_.emplace_back(reader, event);
  }
  if (self.listed_) self.listed_();
  return 0;
}

int Listeners::OnAdded(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char* reader = nullptr;
  const char* event = nullptr;
  if (sd_bus_message_read(m, "ss", &reader, &event) >= 0) Self(userdata).listeners_.emplace_back(reader, event);
  return 0;
}

int Listeners::OnRemoved(sd_bus_message* m, void* userdata, sd_bus_error*) {
  const char* reader = nullptr;
  const char* event = nullptr;
  if (sd_bus_message_read(m, "ss", &reader, &event) < 0) return 0;
  auto& listeners = Self(userdata).listeners_;
  for (auto it = listeners.begin(); it != listeners.end(); ++it) {
    if (it->first == reader && it->second == event) {
      listeners.erase(it);
      // erase invalidates the iterator, so the loop must end here; one signal takes off one pair
      // at most.
      break;
    }
  }
  return 0;
}

bool Listeners::Listening(const std::string& type) const {
  if (all_) return true;
  for (const auto& [reader, listened] : listeners_) {
    if (Wanted(listened, type)) return true;
  }
  return false;
}

void Listeners::Send(sd_bus* bus, const std::string& unique, const Event& e) const {
  if (!Listening(EventType(e))) return;
  sd_bus_message* m = nullptr;
  const std::string interface = "org.a11y.atspi.Event." + e.kind;
  int r = sd_bus_message_new_signal(bus, &m, PathOf(e.source).c_str(), interface.c_str(), e.member.c_str());
  if (r >= 0) r = sd_bus_message_append(m, "sii", e.detail.c_str(), e.detail1, 0);
  if (r >= 0) {
    // The variant's content type depends on the event; an event without data still carries the
    // integer 0, as the field cannot be left out.
    switch (e.data) {
      case Event::Data::None: r = sd_bus_message_append(m, "v", "i", 0); break;
      case Event::Data::Text: r = sd_bus_message_append(m, "v", "s", e.text.c_str()); break;
      case Event::Data::Box:
        r = sd_bus_message_append(m, "v", "(iiii)", e.box.x, e.box.y, e.box.width, e.box.height);
        break;
      case Event::Data::Child:
        r = sd_bus_message_append(m, "v", "(so)", unique.c_str(), PathOf(e.child).c_str());
        break;
    }
  }
  // An empty property dictionary closes the body: without it the signature would be siiv, not
  // siiva{sv}.
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) sd_bus_send(bus, m, nullptr);
  sd_bus_message_unref(m);
}

}  // namespace forms::a11y
