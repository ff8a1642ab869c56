#include "AILib/Pathfinding/QuadTree.h"

#include <bit>
#include <cstdint>

#include "common/qlr_endian.h"
#include "files/qlr_iff.h"

void QuadTree::Write(qlr::IFFOutput& out) const
{
    out.WriteVector2(m_min);
    out.WriteVector2(m_max);
}

bool QuadTree::Read(qlr::IFFInput& in)
{
    qlr::uchar bytes[kBoundsBytes];
    if (in.Read(bytes, kBoundsBytes) != kBoundsBytes)
        return false;
    float v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = std::bit_cast<float>(static_cast<std::uint32_t>(qlr::LoadLE32(bytes + 4 * i)));
    m_min = qlr::Vector2(v[0], v[1]);
    m_max = qlr::Vector2(v[2], v[3]);
    return true;
}
