#include "database/RowBuffer.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "database/Exceptions.h"

namespace tidedb {

namespace {

constexpr const char* kOrigin = "Statement::Get";

int BaseType(const XSQLVAR& column)
{
    return column.sqltype & ~1;
}

bool IsNull(const XSQLVAR& column)
{
    return (column.sqltype & 1) && column.sqlind && *column.sqlind < 0;
}

const char* Data(const XSQLVAR& column)
{
    if (!column.sqldata)
        throw LogicException(kOrigin, "The column has no data buffer.");
    return column.sqldata;
}

[[noreturn]] void Incompatible()
{
    throw WrongType(kOrigin, messages::kIncompatibleTypes);
}

[[noreturn]] void OutOfRange()
{
    throw LogicException(kOrigin, messages::kOutOfRange);
}

bool IsInteger(int type)
{
    return type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64;
}

int64_t RawInteger(const XSQLVAR& column)
{
    const char* data = Data(column);
    switch (BaseType(column)) {
    case SQL_SHORT: {
        int16_t value;
        std::memcpy(&value, data, sizeof value);
        return value;
    }
    case SQL_LONG: {
        int32_t value;
        std::memcpy(&value, data, sizeof value);
        return value;
    }
    default: {
        int64_t value;
        std::memcpy(&value, data, sizeof value);
        return value;
    }
    }
}

__int128 PowerOfTen(int exponent)
{
    __int128 power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// The integer value of a scaled integer (raw * 10^scale), rounded to the
// nearest, halves away from zero; out of 32 bits raises.
int32_t ScaledToInt(int64_t raw, int scale)
{
    __int128 value = raw;
    if (scale < 0) {
        // Ten to the 19th exceeds every 64-bit magnitude: the result is 0.
        if (-scale > 19)
            return 0;
        __int128 divisor = PowerOfTen(-scale);
        __int128 quotient = value / divisor;
        __int128 remainder = value % divisor;
        if (2 * (remainder < 0 ? -remainder : remainder) >= divisor)
            quotient += value < 0 ? -1 : 1;
        value = quotient;
    } else if (scale > 0) {
        if (raw != 0 && scale > 18)
            OutOfRange();
        value *= PowerOfTen(scale);
    }
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        OutOfRange();
    return static_cast<int32_t>(value);
}

} // namespace

bool ReadColumn(const XSQLVAR& column, int32_t& value)
{
    if (IsNull(column))
        return true;
    if (!IsInteger(BaseType(column)))
        Incompatible();
    value = ScaledToInt(RawInteger(column), column.sqlscale);
    return false;
}

bool ReadColumn(const XSQLVAR& column, bool& value)
{
    if (IsNull(column))
        return true;
    int type = BaseType(column);
    if (type == SQL_BOOLEAN)
        value = *Data(column) != 0;
    else if (IsInteger(type))
        value = RawInteger(column) != 0;
    else
        Incompatible();
    return false;
}

bool ReadColumn(const XSQLVAR& column, double& value)
{
    if (IsNull(column))
        return true;
    int type = BaseType(column);
    if (type == SQL_FLOAT) {
        float number;
        std::memcpy(&number, Data(column), sizeof number);
        value = number;
    } else if (type == SQL_DOUBLE || type == SQL_D_FLOAT) {
        std::memcpy(&value, Data(column), sizeof value);
    } else if (IsInteger(type)) {
        double raw = static_cast<double>(RawInteger(column));
        int scale = column.sqlscale;
        value = scale < 0 ? raw / std::pow(10.0, -scale) : raw * std::pow(10.0, scale);
    } else {
        Incompatible();
    }
    return false;
}

bool ReadColumn(const XSQLVAR& column, std::string& value)
{
    if (IsNull(column))
        return true;
    int type = BaseType(column);
    if (type != SQL_TEXT && type != SQL_VARYING)
        Incompatible();
    if (column.sqllen < 0)
        throw LogicException(kOrigin, "The column's length is negative.");
    const char* data = Data(column);
    if (type == SQL_TEXT) {
        value.assign(data, static_cast<std::size_t>(column.sqllen));
        return false;
    }
    // VARCHAR: a 2-byte length, then the text.
    ISC_USHORT length;
    std::memcpy(&length, data, sizeof length);
    if (length > column.sqllen)
        throw LogicException(kOrigin, "The text is longer than its column.");
    value.assign(data + sizeof length, length);
    return false;
}

XSQLDA* RowBuffer::Reserve(int columns)
{
    if (columns < 1)
        columns = 1;
    std::size_t bytes = XSQLDA_LENGTH(columns);
    std::size_t slots = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    m_AreaMemory = std::make_unique<std::max_align_t[]>(slots);
    m_Area = reinterpret_cast<XSQLDA*>(m_AreaMemory.get());
    std::memset(m_Area, 0, bytes);
    m_Area->version = SQLDA_VERSION1;
    m_Area->sqln = static_cast<ISC_SHORT>(columns);
    m_Data.reset();
    m_Indicators.clear();
    m_Bound = 0;
    CloseResult();
    return m_Area;
}

void RowBuffer::Bind()
{
    int columns = m_Area->sqld < m_Area->sqln ? m_Area->sqld : m_Area->sqln;
    if (columns < 0)
        columns = 0;
    constexpr std::size_t align = sizeof(std::max_align_t);
    std::vector<std::size_t> offsets(static_cast<std::size_t>(columns));
    std::size_t total = 0;
    for (int i = 0; i < columns; ++i) {
        const XSQLVAR& column = m_Area->sqlvar[i];
        std::size_t size = column.sqllen > 0 ? static_cast<std::size_t>(column.sqllen) : 0;
        if (BaseType(column) == SQL_VARYING)
            size += sizeof(ISC_USHORT);
        offsets[static_cast<std::size_t>(i)] = total;
        total += (size + align - 1) / align * align;
    }
    m_Data = std::make_unique<std::max_align_t[]>(total / align + 1);
    m_Indicators.assign(static_cast<std::size_t>(columns), 0);
    char* base = reinterpret_cast<char*>(m_Data.get());
    for (int i = 0; i < columns; ++i) {
        XSQLVAR& column = m_Area->sqlvar[i];
        column.sqldata = base + offsets[static_cast<std::size_t>(i)];
        column.sqlind = &m_Indicators[static_cast<std::size_t>(i)];
    }
    m_Bound = columns;
    CloseResult();
}

const XSQLVAR& RowBuffer::Column(int column) const
{
    if (!m_HasRow)
        throw LogicException(kOrigin, messages::kRowNotInitialized);
    if (column < 1 || column > m_Bound)
        throw LogicException(kOrigin, messages::kIndexOutOfRange);
    return m_Area->sqlvar[column - 1];
}

} // namespace tidedb
