// Chunk files: a "FORM" header with a form type, then hunks of a
// four-character identifier, a big-endian length and a body, which may nest.
#pragma once
#include <cstring>

#include "common/qlr_memory.h"

namespace qlr {

class CInputStream;
class COutputStream;
struct CStrTraits;
template <class Traits> class BaseString;

// Four characters held as one word, in file order.
class QLR_API HunkID {
public:
    HunkID() = default;
    HunkID(const char* text) { std::memcpy(m_Bytes, text, 4); }
    HunkID(char a, char b, char c, char d) : m_Bytes{a, b, c, d} {}

    bool operator==(const HunkID& other) const { return std::memcmp(m_Bytes, other.m_Bytes, 4) == 0; }
    bool operator!=(const HunkID& other) const { return !(*this == other); }

    const char* Bytes() const { return m_Bytes; }
    char* Bytes() { return m_Bytes; }

private:
    char m_Bytes[4] = {};
};

class QLR_API IFF {
public:
    QLR_MEMORY_OPERATORS

    // Hunks that can be open at once (the writer counts "FORM" among them).
    static constexpr int MAX_DEPTH = 16;
    enum HunkKind { HUNK_LONG = 1, HUNK_SHORT = 2 };

    virtual ~IFF() = default;
    virtual int Seek(int position) = 0;
    virtual int GetCurrentPosition() = 0;
    virtual void Close() = 0;

    bool IsOpen() const { return m_bOpen; }
    int GetDepth() const { return m_iDepth; }

protected:
    struct Entry {
        HunkID id;
        int kind;
        // Reader: where the body ends. Writer: where the body begins.
        int position;
    };

    Entry m_Stack[MAX_DEPTH] = {};
    int m_iDepth = 0;
    bool m_bOpen = false;
};

class QLR_API IFFInput : public IFF {
public:
    IFFInput() = default;
    IFFInput(CInputStream* stream, HunkID& formType) { Open(stream, formType); }
    ~IFFInput() override { Close(); }
    // A copy works on the same stream.
    IFFInput(const IFFInput&) = default;
    IFFInput& operator=(const IFFInput&) = default;

    // Takes the stream (closed later by Close, even when this fails) and
    // reads the header; false when it is not a "FORM" file.
    bool Open(CInputStream* stream, HunkID& formType);
    // Opens the next hunk and answers its body length; -1 at the end of the
    // enclosing hunk or of the stream, or when no more hunks can be open. A
    // hunk that claims to end past the hunk holding it ends with it.
    int BeginHunk(HunkID& id);
    // Closes the current hunk. With seekToEnd, answers false when part of
    // the body was left unread, and skips it.
    bool EndHunk(bool seekToEnd = false);
    bool EndOfHunk();
    // Reads the rest of the current body; answers the bytes read.
    int LoadHunk(void* buffer);
    // Allocates and reads the rest of the current body.
    int LoadHunk(void** buffer, int* size);
    static void UnloadHunk(void* buffer);

    // Reads a counted string. Copies what fits, always terminated, skips the
    // rest and answers the stored length (0 for a null string).
    int ReadString(char* buffer, int size);
    // Empties the string, then reads the text into it; answers its length.
    int ReadString(BaseString<CStrTraits>& text);

    void ReadInt32(int& value) { ReadLittle(&value, 4); }
    void ReadUInt32(uint& value) { ReadLittle(&value, 4); }
    void ReadInt16(short& value) { ReadLittle(&value, 2); }
    void ReadUInt16(ushort& value) { ReadLittle(&value, 2); }
    void ReadFloat(float& value) { ReadLittle(&value, 4); }
    // Any vector type with float members x, y (z, w).
    template <class V> void ReadVector2(V& v)
    {
        ReadFloat(v.x);
        ReadFloat(v.y);
    }
    template <class V> void ReadVector3(V& v)
    {
        ReadVector2(v);
        ReadFloat(v.z);
    }
    template <class V> void ReadVector4(V& v)
    {
        ReadVector3(v);
        ReadFloat(v.w);
    }
    // A box with vector members min and max.
    template <class B> void ReadAAB(B& box)
    {
        ReadVector3(box.min);
        ReadVector3(box.max);
    }
    // Big-endian values.
    void ReadInt(int& value);
    void ReadShort(short& value);
    int Read(void* buffer, int count);

    int Seek(int position) override;
    int Skip(int count);
    int GetCurrentPosition() override;
    void Close() override;

    CInputStream* GetStream() const { return m_pStream; }
    uint GetFormLength() const { return m_iFormLength; }

private:
    void ReadLittle(void* value, int size);
    int Remaining();

    CInputStream* m_pStream = nullptr;
    uint m_iFormLength = 0;
};

class QLR_API IFFOutput : public IFF {
public:
    IFFOutput() = default;
    IFFOutput(COutputStream* stream, HunkID formType) { Create(stream, formType); }
    ~IFFOutput() override { Close(); }
    // A copy works on the same stream.
    IFFOutput(const IFFOutput&) = default;
    IFFOutput& operator=(const IFFOutput&) = default;

    // Takes the stream (closed later by Close, even when this fails), opens
    // the "FORM" hunk and writes the form type.
    bool Create(COutputStream* stream, HunkID formType);
    // Opens a hunk with a 32-bit length and answers the new depth; -1 (and
    // nothing written) when MAX_DEPTH hunks are already open.
    int BeginHunk(HunkID id);
    // The same with a 16-bit length.
    int BeginSubHunk(HunkID id);
    // Patches the current hunk's length; false when no hunk is open.
    bool EndHunk();

    void WriteInt32(const int& value) { WriteLittle(&value, 4); }
    void WriteUInt32(const uint& value) { WriteLittle(&value, 4); }
    void WriteInt16(const short& value) { WriteLittle(&value, 2); }
    void WriteUInt16(const ushort& value) { WriteLittle(&value, 2); }
    void WriteFloat(const float& value) { WriteLittle(&value, 4); }
    template <class V> void WriteVector2(const V& v)
    {
        WriteFloat(v.x);
        WriteFloat(v.y);
    }
    template <class V> void WriteVector3(const V& v)
    {
        WriteVector2(v);
        WriteFloat(v.z);
    }
    template <class V> void WriteVector4(const V& v)
    {
        WriteVector3(v);
        WriteFloat(v.w);
    }
    template <class B> void WriteAAB(const B& box)
    {
        WriteVector3(box.min);
        WriteVector3(box.max);
    }
    // Big-endian values.
    void Write(int value);
    void Write(short value);
    // A null text is written as the count -1.
    void WriteString(const char* text);
    int Write(const void* buffer, int count);

    int Seek(int position) override;
    int GetCurrentPosition() override;
    void Close() override;

    COutputStream* GetStream() const { return m_pStream; }

private:
    int Begin(HunkID id, int kind);
    void WriteLittle(const void* value, int size);

    COutputStream* m_pStream = nullptr;
    // Begins refused for depth, each answered by one EndHunk.
    int m_iRefused = 0;
};

} // namespace qlr
