#include "AILib/Pathfinding/NavGraphReader.h"

#include <cstdio>

#include "files/qlr_iff.h"

NavGraphReader::NavGraphReader(qlr::IFFInput& input, const char* hunkName, int length)
    : m_input(input), m_hunk(hunkName ? hunkName : "")
{
    m_start = input.GetCurrentPosition();
    m_end = length > 0 ? m_start + length : m_start;
}

int NavGraphReader::Remaining()
{
    const int left = m_end - m_input.GetCurrentPosition();
    return left > 0 ? left : 0;
}

int NavGraphReader::Offset()
{
    return m_input.GetCurrentPosition() - m_start;
}

bool NavGraphReader::Has(long long count)
{
    return count >= 0 && count <= Remaining();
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

bool NavGraphReader::ReadInt32(int& value, const char* field)
{
    if (!Take(4, field))
        return false;
    m_input.ReadInt32(value);
    return true;
}

bool NavGraphReader::ReadUInt32(unsigned& value, const char* field)
{
    if (!Take(4, field))
        return false;
    m_input.ReadUInt32(value);
    return true;
}

bool NavGraphReader::ReadInt16(short& value, const char* field)
{
    if (!Take(2, field))
        return false;
    m_input.ReadInt16(value);
    return true;
}

bool NavGraphReader::ReadFloat(float& value, const char* field)
{
    if (!Take(4, field))
        return false;
    m_input.ReadFloat(value);
    return true;
}

bool NavGraphReader::ReadBytes(void* buffer, int count, const char* field)
{
    if (!Take(count, field))
        return false;
    if (count > 0 && m_input.Read(buffer, count) != count)
        return Fail(field, "the stream ended early");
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
    if (m_input.Read(text.data(), static_cast<int>(count)) != static_cast<int>(count))
        return Fail(field, "the stream ended early");
    // The stored terminator.
    text.resize(count - 1);
    if (text.find('\0') != std::string::npos)
        text.resize(text.find('\0'));
    return true;
}
