#include "AILib/Pathfinding/TileGateRecord.h"

#include <algorithm>

void TileGateRecord::SetMarker(std::uint32_t marker)
{
    m_marker = marker;
    ResetGates(0, 0);
    m_bits.Clear();
    m_oldWord = 0;
}

int TileGateRecord::SideCode(int gateColumn, int gateRow, int outerColumn, int outerRow)
{
    if (gateColumn == outerColumn)
        return outerRow > gateRow ? 2 : 0;
    return outerColumn > gateColumn ? 3 : 1;
}

void TileGateRecord::ResetGates(int count, int fill)
{
    if (count < 0)
        count = 0;
    if (count > kInlineGates) {
        m_heapGates.assign(static_cast<size_t>(count), fill);
    } else {
        std::vector<int>().swap(m_heapGates);
        std::fill(m_inlineGates, m_inlineGates + count, fill);
    }
    m_gateCount = count;
}

bool TileGateRecord::operator==(const TileGateRecord& other) const
{
    return m_marker == other.m_marker && m_gateCount == other.m_gateCount &&
           std::equal(GetGateData(), GetGateData() + m_gateCount, other.GetGateData()) && m_bits == other.m_bits &&
           m_oldWord == other.m_oldWord;
}
