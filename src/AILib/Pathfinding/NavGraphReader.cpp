#include "AILib/Pathfinding/NavGraphReader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/qlr_stream.h"
#include "files/qlr_iff.h"

#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
namespace {

std::uint32_t NavLittleWord(const unsigned char* b, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | b[i];
    return value;
}

} // namespace
#endif

NavGraphReader::NavGraphReader(qlr::IFFInput& input, const char* hunkName, int length)
    : m_input(input), m_hunk(hunkName ? hunkName : "")
{
    qlr::CInputStream* stream = input.GetStream();
    m_start = m_position = stream ? input.GetCurrentPosition() : 0;
    m_end = length > 0 ? m_start + length : m_start;
    // A hunk may claim more than the stream holds: what is there bounds it.
    if (stream) {
        const long long available = stream->GetSize();
        if (available >= 0 && available < static_cast<long long>(m_end) - m_start)
            m_end = m_start + static_cast<int>(available);
        m_block = dynamic_cast<qlr::CBufferInputStream*>(stream);
    } else {
        m_end = m_start;
    }
}

int NavGraphReader::Offset()
{
    return m_position - m_start;
}

bool NavGraphReader::Fail(const char* field, const char* what)
{
    if (m_error.empty()) {
        char text[256];
        std::snprintf(text, sizeof text, "hunk \"%s\", offset %d, field \"%s\": %s", m_hunk.c_str(), Offset(),
                      field ? field : "", what ? what : "bad value");
        m_error = text;
    }
    return false;
}

bool NavGraphReader::Take(int count, const char* field)
{
    if (Failed())
        return false;
    if (!Has(count))
        return Fail(field, "runs past the end of the hunk");
    return true;
}

bool NavGraphReader::Raw(void* buffer, int count, const char* field)
{
    if (!Take(count, field))
        return false;
    if (count == 0)
        return true;
    if (m_block) {
        const unsigned char* bytes = m_block->Take(static_cast<unsigned>(count));
        if (!bytes)
            return Fail(field, "the stream ended early");
        std::memcpy(buffer, bytes, static_cast<size_t>(count));
    } else if (m_input.Read(buffer, count) != count) {
        return Fail(field, "the stream ended early");
    }
    m_position += count;
    return true;
}

bool NavGraphReader::ReadBytes(void* buffer, int count, const char* field)
{
    return Raw(buffer, count, field);
}

bool NavGraphReader::ReadInt32s(int* values, int count, const char* field)
{
    if (count < 0 || !Has(4ll * count))
        return Take(-1, field);
    if (!Raw(values, 4 * count, field))
        return false;
#if __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
    // The file's order is not the machine's.
    auto* bytes = reinterpret_cast<unsigned char*>(values);
    for (int i = 0; i < count; ++i) {
        const unsigned char* b = bytes + 4 * i;
        values[i] = static_cast<int>(NavLittleWord(b, 4));
    }
#endif
    return true;
}

bool NavGraphReader::ReadString(std::string& text, int maxChars, const char* field)
{
    unsigned count = 0;
    if (!ReadUInt32(count, field))
        return false;
    text.clear();
    if (count == 0xFFFFFFFFu || count == 0)
        return true;
    if (count - 1 > static_cast<unsigned>(maxChars < 0 ? 0 : maxChars))
        return Fail(field, "text longer than its limit");
    if (!Take(static_cast<int>(count), field))
        return false;
    text.resize(count);
    if (!Raw(text.data(), static_cast<int>(count), field))
        return false;
    // The stored terminator.
    text.resize(count - 1);
    if (text.find('\0') != std::string::npos)
        text.resize(text.find('\0'));
    return true;
}
