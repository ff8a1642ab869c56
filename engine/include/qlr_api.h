// Basic definitions shared by every engine header.
#pragma once
#include <cstddef>
#include <cstdint>

// Marks what the engine library exports to the game program.
#define QLR_API __attribute__((visibility("default")))

namespace qlr {

using uint = unsigned int;
using uchar = unsigned char;
using ushort = unsigned short;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

} // namespace qlr
