// Little-endian values in byte buffers: the order of every file and save
// format the engine reads and writes, whatever the machine's own order.
#pragma once
#include "qlr_api.h"

namespace qlr {

constexpr ushort LoadLE16(const uchar* p)
{
    return static_cast<ushort>(p[0] | (p[1] << 8));
}

constexpr uint LoadLE32(const uchar* p)
{
    return static_cast<uint>(p[0]) | (static_cast<uint>(p[1]) << 8) | (static_cast<uint>(p[2]) << 16) |
           (static_cast<uint>(p[3]) << 24);
}

constexpr void StoreLE16(uchar* p, uint v)
{
    p[0] = static_cast<uchar>(v);
    p[1] = static_cast<uchar>(v >> 8);
}

constexpr void StoreLE32(uchar* p, uint v)
{
    p[0] = static_cast<uchar>(v);
    p[1] = static_cast<uchar>(v >> 8);
    p[2] = static_cast<uchar>(v >> 16);
    p[3] = static_cast<uchar>(v >> 24);
}

// Four characters as the value they make in a file: the first in the least
// significant byte (type codes, texture format codes).
constexpr uint CharsLE32(char a, char b, char c, char d)
{
    const uchar bytes[4] = {static_cast<uchar>(a), static_cast<uchar>(b), static_cast<uchar>(c),
                            static_cast<uchar>(d)};
    return LoadLE32(bytes);
}

} // namespace qlr
