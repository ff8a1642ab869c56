// The cells of the Bresenham line between two cells of a grid, in order:
// the start cell first and the end cell last, one cell per step along the
// longer axis (the row axis when both extents are equal). The cells a
// segment's ground projection crosses, as the height grids walk them.
// Walk lists them; Next steps through them without a list.
#pragma once

#include <vector>

class GridLine {
public:
    struct Cell {
        int column;
        int row;
    };

    GridLine(int fromColumn, int fromRow, int toColumn, int toRow);

    // The next cell of the line; false once the end cell was given.
    bool Next(int& column, int& row);

    // Empties the list and fills it with the line's cells.
    static void Walk(int fromColumn, int fromRow, int toColumn, int toRow, std::vector<Cell>& out);

private:
    int m_column;
    int m_row;
    int m_stepColumn;
    int m_stepRow;
    // Extents along the longer (major) and the other (minor) axis.
    int m_major;
    int m_minor;
    bool m_columnMajor;
    int m_error;
    int m_left;
};
