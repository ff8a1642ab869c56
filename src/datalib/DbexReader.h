// The template cache ("DBEX"): one file holding a snapshot of every table of
// the game's static data. DbexReader holds the whole cache in memory, checks
// its header, reads its table directory and serves typed column reads, row by
// row, inside the section of the table selected as CurrentTable.
//
// Layout (all integers 32-bit little-endian; a string is a signed 32-bit
// length and that many bytes, no terminator):
//   header     "DBEX", identifier string, version 1
//   directory  table count (at most 512), then per table: name string,
//              section offset, section size, column count, one type code per
//              column
//   sections   each table's rows back to back, each row its columns in
//              column order, encoded by type code (DbexTypeCode)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// How a column is stored in a section.
enum DbexTypeCode : int32_t {
    DBEX_STRING = 5,  // a string
    DBEX_INTEGER = 6, // 4 bytes, signed; also booleans (nonzero = true)
    DBEX_BOOLEAN = 7, // read exactly as DBEX_INTEGER
    DBEX_FLOAT = 9,   // 4 bytes, IEEE single precision
};

constexpr uint32_t DBEX_MAGIC = 0x58454244; // "DBEX"
constexpr int32_t DBEX_VERSION = 1;
constexpr uint32_t DBEX_MAX_TABLES = 512;

// Results of opening a cache.
enum DbexResult : int {
    DBEX_OK = 0,
    DBEX_CANNOT_OPEN = 1,      // the file cannot be opened
    DBEX_SHORT_FILE = 2,       // the copy in memory differs in size from the file
    DBEX_STREAM_ERROR = 3,     // the header or the directory is cut short or malformed
    DBEX_WRONG_IDENTIFIER = 4, // the identifier differs from the expected text
    DBEX_WRONG_MAGIC = 5,      // the file does not start with "DBEX"
    DBEX_WRONG_VERSION = 6,    // the version is not 1
    DBEX_TOO_MANY_TABLES = 7,  // the table count exceeds 512
    DBEX_DUPLICATE_TABLE = 8,  // two directory entries share a name
};

// An in-memory byte stream with end-of-file, failure and error flags. A read
// that finds too few bytes reads nothing and sets end-of-file and failure;
// once a flag is set every read fails until Clear or Seek.
class DbexStream {
public:
    void Assign(const void* data, std::size_t length);
    void Reset();

    bool Good() const { return !m_Eof && !m_Fail && !m_Bad; }
    bool Eof() const { return m_Eof; }
    void Clear() { m_Eof = m_Fail = m_Bad = false; }
    void Rewind();
    // Clears the flags and moves to an absolute position; a position outside
    // the data sets failure.
    bool Seek(int64_t position);

    std::size_t Position() const { return m_Position; }
    std::size_t Size() const { return m_Data.size(); }
    std::size_t Remaining() const { return m_Data.size() - m_Position; }

    bool ReadBytes(void* destination, std::size_t count)
    {
        if (!Good())
            return false;
        if (count > Remaining()) {
            SetFailed(true);
            return false;
        }
        if (count)
            std::memcpy(destination, m_Data.data() + m_Position, count);
        m_Position += count;
        return true;
    }
    bool ReadUInt32(uint32_t& value)
    {
        uint8_t b[4];
        if (!ReadBytes(b, 4))
            return false;
        value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
                static_cast<uint32_t>(b[3]) << 24;
        return true;
    }
    bool ReadInt32(int32_t& value)
    {
        uint32_t bits;
        if (!ReadUInt32(bits))
            return false;
        value = static_cast<int32_t>(bits);
        return true;
    }
    bool ReadFloat(float& value)
    {
        uint32_t bits;
        if (!ReadUInt32(bits))
            return false;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    // A string: a signed length and that many bytes; the text keeps what
    // stands before the first zero byte. A negative length, or one longer
    // than the bytes that remain, reads nothing and sets failure.
    bool ReadString(std::string& value);

private:
    void SetFailed(bool eof)
    {
        m_Fail = true;
        if (eof)
            m_Eof = true;
    }

    std::vector<uint8_t> m_Data;
    std::size_t m_Position = 0;
    bool m_Eof = false;
    bool m_Fail = false;
    bool m_Bad = false;
};

// One directory entry.
struct DbexTable {
    std::string Name;
    std::vector<int32_t> ColumnTypes;
    int32_t SectionOffset = 0;
    int32_t SectionSize = 0;
};

class DbexReader {
public:
    DbexReader() = default;
    ~DbexReader() { Reset(); }
    DbexReader(const DbexReader&) = delete;
    DbexReader& operator=(const DbexReader&) = delete;

    // Opens a cache file; the whole file is read into memory.
    int OpenFile(const std::string& fileName, const std::string& expectedIdentifier);
    // Opens a cache held in memory; the block is copied. A null block opens
    // nothing and returns DBEX_OK: every table lookup then fails.
    int OpenBuffer(const void* block, std::size_t length, const std::string& expectedIdentifier);

    // The directory entry of a table (exact name, with case), or null.
    const DbexTable* FindTable(const std::string& name) const;
    // Makes the named table current and moves to the start of its section.
    // False when the cache has no such table or the section lies outside
    // the cache; the reason is in `reason`.
    bool SelectTable(const std::string& name, std::string& reason);

    // The current table is set, the stream is good and the read position
    // lies inside the current section.
    bool HasRow() const
    {
        if (!CurrentTable || !Stream.Good())
            return false;
        int64_t position = static_cast<int64_t>(Stream.Position());
        int64_t start = CurrentTable->SectionOffset;
        return position >= start && position < start + CurrentTable->SectionSize;
    }
    // HasRow, and the column number lies between 1 and the column count.
    bool CanRead(int column) const
    {
        return HasRow() && column >= 1 && static_cast<std::size_t>(column) <= CurrentTable->ColumnTypes.size();
    }

    // Typed reads of column `column` (from 1) of the current row: false when
    // the column cannot be read or its type code does not fit the read, and
    // then nothing is read; otherwise true when the stream is still good.
    bool ReadInt(int column, int32_t& value)
    {
        if (!ColumnHasType(column, DBEX_INTEGER, DBEX_BOOLEAN))
            return false;
        Stream.ReadInt32(value);
        return Stream.Good();
    }
    bool ReadBool(int column, bool& value)
    {
        if (!ColumnHasType(column, DBEX_INTEGER, DBEX_BOOLEAN))
            return false;
        int32_t raw;
        if (Stream.ReadInt32(raw))
            value = raw != 0;
        return Stream.Good();
    }
    bool ReadFloat(int column, float& value)
    {
        if (!ColumnHasType(column, DBEX_FLOAT, DBEX_FLOAT))
            return false;
        Stream.ReadFloat(value);
        return Stream.Good();
    }
    bool ReadString(int column, std::string& value);

    // Empties the stream, the directory and the name map, and clears
    // CurrentTable.
    void Reset();

    std::string Identifier;
    DbexStream Stream;
    std::vector<DbexTable> Tables;
    std::map<std::string, DbexTable*> TablesByName;
    const DbexTable* CurrentTable = nullptr;

private:
    int ReadHeader(const std::string& expectedIdentifier);
    int ReadDirectory();
    bool ColumnHasType(int column, int32_t a, int32_t b) const
    {
        if (!CanRead(column))
            return false;
        int32_t type = CurrentTable->ColumnTypes[static_cast<std::size_t>(column) - 1];
        return type == a || type == b;
    }
};
