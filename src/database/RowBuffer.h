// One fetched row of a statement's result: the descriptor area that the
// client library describes the columns in, a data buffer and a null
// indicator for every column, and the typed reads of a column. Nothing here
// calls the client library, so the reads are tested with hand-made column
// descriptors.
#pragma once

#include <ibase.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tidedb {

// Reads one column of a fetched row into a destination. When the column
// holds NULL the destination is left as it was and the answer is true;
// otherwise the value is stored and the answer is false.
//   int32_t  from SMALLINT, INTEGER and BIGINT; a scaled value (NUMERIC,
//            DECIMAL) is rounded to the nearest integer, halves away from
//            zero; a value outside 32 bits raises LogicException
//            "Out of range numeric conversion !"
//   bool     from BOOLEAN and the integer types: true when not zero
//   double   from FLOAT, DOUBLE PRECISION and the integer types, scaled
//   string   from CHAR (as stored, with its padding) and VARCHAR
// Any other pairing raises WrongType "Incompatible types.".
bool ReadColumn(const XSQLVAR& column, int32_t& value);
bool ReadColumn(const XSQLVAR& column, bool& value);
bool ReadColumn(const XSQLVAR& column, double& value);
bool ReadColumn(const XSQLVAR& column, std::string& value);

class RowBuffer {
public:
    RowBuffer() { Reserve(1); }
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;

    // An empty descriptor area with room for `columns` columns; the row
    // buffers are dropped and the result closed.
    XSQLDA* Reserve(int columns);
    XSQLDA* Area() { return m_Area; }
    // The number of columns described, which may exceed the room reserved.
    int Described() const { return m_Area->sqld; }
    // Gives every described column its data buffer and null indicator.
    void Bind();
    int Columns() const { return m_Bound; }

    // A result set is open after a query ran, until it is closed or the
    // statement is prepared again; a row is there after a fetch found one.
    void OpenResult()
    {
        m_HasResult = true;
        m_HasRow = false;
    }
    void CloseResult()
    {
        m_HasResult = false;
        m_HasRow = false;
    }
    bool HasResult() const { return m_HasResult; }
    void SetRow(bool present) { m_HasRow = present; }
    bool HasRow() const { return m_HasRow; }

    // Column `column` (from 1) of the current row, as ReadColumn; raises
    // LogicException "The row is not initialized." without a current row
    // and "Variable index out of range." for a column that is not there.
    template <class V> bool Get(int column, V& value) const { return ReadColumn(Column(column), value); }

private:
    const XSQLVAR& Column(int column) const;

    std::unique_ptr<std::max_align_t[]> m_AreaMemory;
    XSQLDA* m_Area = nullptr;
    std::unique_ptr<std::max_align_t[]> m_Data;
    std::vector<ISC_SHORT> m_Indicators;
    int m_Bound = 0;
    bool m_HasResult = false;
    bool m_HasRow = false;
};

} // namespace tidedb
