#include "AILib/Pathfinding/GridLine.h"

#include <cstdlib>

GridLine::GridLine(int fromColumn, int fromRow, int toColumn, int toRow)
    : m_column(fromColumn), m_row(fromRow), m_stepColumn(toColumn >= fromColumn ? 1 : -1),
      m_stepRow(toRow >= fromRow ? 1 : -1)
{
    const int dc = std::abs(toColumn - fromColumn);
    const int dr = std::abs(toRow - fromRow);
    m_columnMajor = dc > dr;
    m_major = m_columnMajor ? dc : dr;
    m_minor = m_columnMajor ? dr : dc;
    m_error = m_major / 2;
    m_left = m_major + 1;
}

bool GridLine::Next(int& column, int& row)
{
    if (m_left <= 0)
        return false;
    --m_left;
    column = m_column;
    row = m_row;
    int& major = m_columnMajor ? m_column : m_row;
    int& minor = m_columnMajor ? m_row : m_column;
    major += m_columnMajor ? m_stepColumn : m_stepRow;
    m_error -= m_minor;
    if (m_error < 0) {
        minor += m_columnMajor ? m_stepRow : m_stepColumn;
        m_error += m_major;
    }
    return true;
}

void GridLine::Walk(int fromColumn, int fromRow, int toColumn, int toRow, std::vector<Cell>& out)
{
    out.clear();
    GridLine line(fromColumn, fromRow, toColumn, toRow);
    Cell cell{};
    while (line.Next(cell.column, cell.row))
        out.push_back(cell);
}
