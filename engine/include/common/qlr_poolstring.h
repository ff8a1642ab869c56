// Pooled copies of names that are kept by their address and must outlive
// the text they were read from (a parser's buffer, a lower-cased copy on
// the stack).
#pragma once
#include "qlr_api.h"

namespace qlr {

// The pooled copy of a text: in the engine's string pool (g_pStatic), or,
// while there is none, in a pool of the engine's own that lasts until the
// program's exit. Null for null, and when the pool has no room left.
QLR_API const char* PoolString(const char* text);

} // namespace qlr
