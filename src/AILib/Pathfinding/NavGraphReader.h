// Reads one hunk of a navigation graph file as outside bytes: every value
// is checked to lie inside the hunk before it is read, so a body never reads
// past its hunk, and counts can be checked against what is left before
// anything is sized by them. The first failure is kept as a message that
// names the hunk, the offset in its body and the field; every read after it
// fails too.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "common/qlr_stream.h"

namespace qlr {
class CBufferInputStream;
class IFFInput;
} // namespace qlr

class NavGraphReader {
public:
    // The hunk's body starts at the input's position and is length bytes
    // long (a negative length holds nothing), or as long as the stream has
    // bytes left when that is less.
    NavGraphReader(qlr::IFFInput& input, const char* hunkName, int length);

    bool ReadInt32(int& value, const char* field)
    {
        std::uint32_t word = 0;
        if (!Word(word, 4, field))
            return false;
        value = static_cast<int>(word);
        return true;
    }
    bool ReadUInt32(unsigned& value, const char* field)
    {
        std::uint32_t word = 0;
        if (!Word(word, 4, field))
            return false;
        value = word;
        return true;
    }
    bool ReadInt16(short& value, const char* field)
    {
        std::uint32_t word = 0;
        if (!Word(word, 2, field))
            return false;
        value = static_cast<short>(word);
        return true;
    }
    bool ReadFloat(float& value, const char* field)
    {
        std::uint32_t word = 0;
        if (!Word(word, 4, field))
            return false;
        std::memcpy(&value, &word, 4);
        return true;
    }
    bool ReadBytes(void* buffer, int count, const char* field);
    // count Int32 values (count checked against the hunk first).
    bool ReadInt32s(int* values, int count, const char* field);
    // Float pairs and boxes of float triples, into any type with float
    // members x, y (z) or min, max.
    template <class V> bool ReadVector2(V& v, const char* field)
    {
        return ReadFloat(v.x, field) && ReadFloat(v.y, field);
    }
    template <class B> bool ReadAAB(B& box, const char* field)
    {
        return ReadFloat(box.min.x, field) && ReadFloat(box.min.y, field) && ReadFloat(box.min.z, field) &&
               ReadFloat(box.max.x, field) && ReadFloat(box.max.y, field) && ReadFloat(box.max.z, field);
    }
    // A counted string of at most maxChars characters; a null string reads
    // as empty.
    bool ReadString(std::string& text, int maxChars, const char* field);

    // Whether count more bytes lie in the hunk (false for a negative count).
    bool Has(long long count) { return count >= 0 && count <= Remaining(); }
    int Remaining() { return m_end - m_position > 0 ? m_end - m_position : 0; }
    // The offset in the hunk's body of the next value.
    int Offset();
    bool AtEnd() { return Remaining() == 0; }

    // Records the failure (the first one is kept) and answers false.
    bool Fail(const char* field, const char* what);
    bool Failed() const { return !m_error.empty(); }
    // "hunk \"GRPH\", offset 12, field \"width\": what"; empty while no
    // read has failed.
    const std::string& GetError() const { return m_error; }

    qlr::IFFInput& GetInput() { return m_input; }

private:
    bool Take(int count, const char* field);
    // Reads count checked bytes and moves on.
    bool Raw(void* buffer, int count, const char* field);
    // A little-endian value of 2 or 4 bytes; from a block in memory without
    // a call.
    bool Word(std::uint32_t& word, int size, const char* field)
    {
        const unsigned char* b = nullptr;
        unsigned char bytes[4];
        if (m_block && m_error.empty() && m_end - m_position >= size) {
            b = m_block->Take(static_cast<unsigned>(size));
            if (b)
                m_position += size;
        }
        if (!b) {
            if (!Raw(bytes, size, field))
                return false;
            b = bytes;
        }
        word = size == 4 ? static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24)
                         : static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8);
        return true;
    }

    qlr::IFFInput& m_input;
    // The input's stream when it is a block in memory, read without calls.
    qlr::CBufferInputStream* m_block = nullptr;
    std::string m_hunk;
    int m_start = 0;
    int m_end = 0;
    // The stream's position, kept here: every read of the hunk comes
    // through the reader.
    int m_position = 0;
    std::string m_error;
};
