// Everything a program of the form layer uses.
#pragma once

#include "core/application.h"
#include "core/components.h"
#include "core/form.h"
#include "core/random.h"
#include "core/types.h"

namespace forms {}
