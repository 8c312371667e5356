// The Wayland protocols the backend speaks: the core protocol and those generated at build time
// from Debian's wayland-protocols (CMakeLists.txt).
#pragma once

#include <wayland-client.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
