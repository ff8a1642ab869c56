// The string pool a reader of serialised bytes from outside (a save, a
// profile's file) needs: every string of the stream's string table is
// entered in the pool the reader is given, and each costs the pool its
// head and alignment on top of its characters, so the pool is sized from
// the table itself, not from the file's size.
#pragma once
#include "qlr_api.h"

namespace qlr {

// The least pool SerializeStringPoolSize answers.
inline constexpr uint MIN_STRING_POOL = 256;

// The bytes of a pool, empty at first, that takes every string of the string
// table of the serialised stream `bytes` (`size` bytes from the reader's
// first byte; its header and table of contents must be among them). The
// pool keeps equal texts once: strings of up to two characters are counted
// once each, longer ones as if no two were equal. A stream whose table the
// reader would refuse (a
// damaged header or table of contents, a table past the stream's end or
// over SerializeAdapter::MAX_STRING_TABLE bytes) gets MIN_STRING_POOL: the
// reader then refuses to open it, and no size a file claims becomes an
// allocation. A table asks at most about eleven bytes of pool for each of
// its own bytes (distinct strings of three characters, each with its head),
// however many strings it holds.
QLR_API uint SerializeStringPoolSize(const uchar* bytes, uint size);

} // namespace qlr
