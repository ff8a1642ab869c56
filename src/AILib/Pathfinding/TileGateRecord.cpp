#include "AILib/Pathfinding/TileGateRecord.h"

void TileGateRecord::SetMarker(std::uint32_t marker)
{
    m_marker = marker;
    m_gates.clear();
    m_bits.Clear();
    m_oldWord = 0;
}

int TileGateRecord::SideCode(int gateColumn, int gateRow, int outerColumn, int outerRow)
{
    if (gateColumn == outerColumn)
        return outerRow > gateRow ? 2 : 0;
    return outerColumn > gateColumn ? 3 : 1;
}
