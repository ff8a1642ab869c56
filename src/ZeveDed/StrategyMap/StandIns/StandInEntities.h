// The native entity classes not built yet that derive from a class of the
// strategic map: each has its parent chain and a native size of its own
// where the real class adds data. Written by scripts/gen_bridge.py from its table; do not edit.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/IslandFace.h"

namespace game {

} // namespace game
