// Reads one hunk of a navigation graph file as outside bytes: every value
// is checked to lie inside the hunk before it is read, so a body never reads
// past its hunk, and counts can be checked against what is left before
// anything is sized by them. The first failure is kept as a message that
// names the hunk, the offset in its body and the field; every read after it
// fails too.
#pragma once

#include <string>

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

    bool ReadInt32(int& value, const char* field);
    bool ReadUInt32(unsigned& value, const char* field);
    bool ReadInt16(short& value, const char* field);
    bool ReadFloat(float& value, const char* field);
    bool ReadBytes(void* buffer, int count, const char* field);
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
    bool Has(long long count);
    int Remaining();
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
