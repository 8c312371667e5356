// The program's windows and buttons as objects on the accessibility bus: their paths, the
// interfaces each has, and the answers to a reader's requests, all from the last Tree the
// program showed. Part of the accessibility module (atspi.cpp holds the connection).
#pragma once

#include <systemd/sd-bus.h>

#include <string>

#include "tree.h"

namespace forms::a11y {

// The application's path, as the protocol fixes it.
inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

// A window's or a button's path: under the application's prefix, its NodeId in hexadecimal.
std::string PathOf(NodeId id);

// What the answers are drawn from.
struct Objects {
  Host& host;
  const Tree& tree;     // the last one shown
  std::string unique;   // the connection's name on the bus
  std::string desktopName = "org.a11y.atspi.Registry";  // the desktop the application is on
  std::string desktopPath = kRootPath;
  int id = 0;  // the registry's number for the application
};

// Answers the readers' requests for the objects on the bus from now on; false when sd-bus
// refuses. The objects must outlive the connection.
bool PublishObjects(sd_bus* bus, Objects& objects);

}  // namespace forms::a11y
