#include "AILib/SphereQueryCells.h"

bool SphereQueryCells::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    // A list that cannot grow stops the query: it fails.
    return m_cells.Insert(&cell) >= 0;
}
