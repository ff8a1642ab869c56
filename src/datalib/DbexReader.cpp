#include "datalib/DbexReader.h"

#include <cstdio>
#include <cstring>
#include <memory>

void DbexStream::Assign(const void* data, std::size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Data.assign(bytes, bytes + length);
    m_Position = 0;
    Clear();
}

void DbexStream::Reset()
{
    std::vector<uint8_t>().swap(m_Data);
    m_Position = 0;
    Clear();
}

void DbexStream::Rewind()
{
    m_Position = 0;
    Clear();
}

bool DbexStream::Seek(int64_t position)
{
    Clear();
    if (position < 0 || static_cast<uint64_t>(position) > m_Data.size()) {
        m_Fail = true;
        return false;
    }
    m_Position = static_cast<std::size_t>(position);
    return true;
}

bool DbexStream::ReadString(std::string& value)
{
    int32_t length;
    if (!ReadInt32(length))
        return false;
    if (length < 0) {
        SetFailed(false);
        return false;
    }
    if (static_cast<std::size_t>(length) > Remaining()) {
        SetFailed(true);
        return false;
    }
    const char* text = reinterpret_cast<const char*>(m_Data.data() + m_Position);
    const void* zero = std::memchr(text, 0, static_cast<std::size_t>(length));
    std::size_t kept =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : static_cast<std::size_t>(length);
    value.assign(text, kept);
    m_Position += static_cast<std::size_t>(length);
    return true;
}

int DbexReader::OpenFile(const std::string& fileName, const std::string& expectedIdentifier)
{
    Reset();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!file)
        return DBEX_CANNOT_OPEN;
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0)
        size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return DBEX_SHORT_FILE;

    // Read in pieces rather than trusting the reported size: some paths (a
    // directory, for one) report a size that no read delivers.
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (bytes.size() + got > static_cast<unsigned long>(size))
            return DBEX_SHORT_FILE;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (bytes.size() != static_cast<unsigned long>(size))
        return DBEX_SHORT_FILE;
    file.reset();

    Stream.Assign(bytes.data(), bytes.size());
    int code = ReadHeader(expectedIdentifier);
    return code != DBEX_OK ? code : ReadDirectory();
}

int DbexReader::OpenBuffer(const void* block, std::size_t length, const std::string& expectedIdentifier)
{
    Reset();
    if (!block)
        return DBEX_OK;
    if (length)
        Stream.Assign(block, length);
    int code = ReadHeader(expectedIdentifier);
    return code != DBEX_OK ? code : ReadDirectory();
}

// The checks stand in a fixed order: magic, identifier, version, then the
// stream's state. A cache too short to hold the magic is no cache (code 5);
// an identifier or version that is cut short, or an identifier length that is
// negative or runs past the end, is a stream error (code 3).
int DbexReader::ReadHeader(const std::string& expectedIdentifier)
{
    Stream.Rewind();
    uint32_t magic = 0;
    if (!Stream.ReadUInt32(magic) || magic != DBEX_MAGIC)
        return DBEX_WRONG_MAGIC;
    if (!Stream.ReadString(Identifier))
        return DBEX_STREAM_ERROR;
    if (Identifier != expectedIdentifier)
        return DBEX_WRONG_IDENTIFIER;
    int32_t version = 0;
    if (!Stream.ReadInt32(version))
        return DBEX_STREAM_ERROR;
    if (version != DBEX_VERSION)
        return DBEX_WRONG_VERSION;
    return Stream.Good() ? DBEX_OK : DBEX_STREAM_ERROR;
}

int DbexReader::ReadDirectory()
{
    Tables.clear();
    TablesByName.clear();
    if (!Stream.Good())
        return DBEX_STREAM_ERROR;
    uint32_t count = 0;
    if (!Stream.ReadUInt32(count))
        return DBEX_STREAM_ERROR;
    if (count > DBEX_MAX_TABLES)
        return DBEX_TOO_MANY_TABLES;
    // Every entry takes at least 16 bytes (name length, offset, size, column
    // count): a directory the remaining data cannot hold is cut short.
    if (count > Stream.Remaining() / 16)
        return DBEX_STREAM_ERROR;
    // Reserved up front: TablesByName points into Tables.
    Tables.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!Stream.Good())
            return DBEX_STREAM_ERROR;
        DbexTable& table = Tables.emplace_back();
        uint32_t columns = 0;
        if (!Stream.ReadString(table.Name) || !Stream.ReadInt32(table.SectionOffset) ||
            !Stream.ReadInt32(table.SectionSize) || !Stream.ReadUInt32(columns))
            return DBEX_STREAM_ERROR;
        // Every type code takes four bytes: a count the remaining data cannot
        // hold is malformed, and nothing is reserved for it.
        if (columns > Stream.Remaining() / 4)
            return DBEX_STREAM_ERROR;
        table.ColumnTypes.resize(columns);
        for (int32_t& type : table.ColumnTypes) {
            if (!Stream.ReadInt32(type))
                return DBEX_STREAM_ERROR;
        }
        if (!Stream.Good())
            return DBEX_STREAM_ERROR;
        if (!TablesByName.emplace(table.Name, &table).second)
            return DBEX_DUPLICATE_TABLE;
    }
    return Stream.Good() ? DBEX_OK : DBEX_STREAM_ERROR;
}

const DbexTable* DbexReader::FindTable(const std::string& name) const
{
    auto it = TablesByName.find(name);
    return it == TablesByName.end() ? nullptr : it->second;
}

bool DbexReader::SelectTable(const std::string& name, std::string& reason)
{
    CurrentTable = FindTable(name);
    if (!CurrentTable) {
        reason = "the template cache has no such table";
        return false;
    }
    // Each table starts from a clean stream state, so that a damaged table
    // does not take the tables after it along.
    if (!Stream.Seek(CurrentTable->SectionOffset)) {
        reason = "its section lies outside the template cache";
        return false;
    }
    return true;
}

bool DbexReader::ReadString(int column, std::string& value)
{
    if (!ColumnHasType(column, DBEX_STRING, DBEX_STRING))
        return false;
    Stream.ReadString(value);
    return Stream.Good();
}

void DbexReader::Reset()
{
    Stream.Reset();
    Tables.clear();
    TablesByName.clear();
    CurrentTable = nullptr;
}
