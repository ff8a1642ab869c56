#include "files/qlr_iff.h"

#include <climits>

#include "common/qlr_strings.h"
#include "common/qlr_stream.h"

namespace qlr {

namespace {

static_assert(sizeof(int) == 4 && sizeof(short) == 2 && sizeof(float) == 4);

void ToBigEndian(uchar* out, uint value, int size)
{
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<uchar>(value >> (8 * (size - 1 - i)));
}

uint FromBigEndian(const uchar* in, int size)
{
    uint value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | in[i];
    return value;
}

// Little-endian file values in the machine's order (a no-op on x86).
void SwapFromLittle(void* value, int size)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    auto* b = static_cast<uchar*>(value);
    for (int i = 0; i < size / 2; ++i) {
        uchar t = b[i];
        b[i] = b[size - 1 - i];
        b[size - 1 - i] = t;
    }
#else
    (void)value;
    (void)size;
#endif
}

} // namespace

// Reader.

bool IFFInput::Open(CInputStream* stream, HunkID& formType)
{
    Close();
    m_pStream = stream;
    if (!stream || !stream->IsOpen())
        return false;
    uchar header[4];
    if (stream->Read(header, 4) < 4 || HunkID(reinterpret_cast<char*>(header)) != HunkID("FORM"))
        return false;
    uchar length[4] = {};
    stream->Read(length, 4);
    m_iFormLength = FromBigEndian(length, 4);
    stream->Read(formType.Bytes(), 4);
    m_bOpen = true;
    return true;
}

int IFFInput::BeginHunk(HunkID& id)
{
    if (!m_pStream || !m_bOpen)
        return -1;
    int position = m_pStream->GetCurrentPosition();
    if (m_iDepth > 0 && position >= m_Stack[m_iDepth - 1].position)
        return -1;
    // The stack is full: a deeper hunk cannot be tracked, so it is refused.
    if (m_iDepth >= MAX_DEPTH)
        return -1;
    HunkID read;
    if (m_pStream->Read(read.Bytes(), 4) < 4)
        return -1;
    uchar field[4] = {};
    m_pStream->Read(field, 4);
    uint length = FromBigEndian(field, 4);
    long long start = m_pStream->GetCurrentPosition();
    long long end = start + length;
    // Positions are 32-bit: a hunk that would end past them is refused.
    if (length > INT_MAX || end > INT_MAX)
        return -1;
    // A hunk ends no later than the one that holds it: a child claiming more
    // would make its parent's end seek back over bytes already walked, and a
    // walk of nested hunks would then revisit them again and again.
    if (m_iDepth > 0 && end > m_Stack[m_iDepth - 1].position) {
        long long parentEnd = m_Stack[m_iDepth - 1].position;
        end = parentEnd > start ? parentEnd : start; // a header cut by the end holds nothing
        length = static_cast<uint>(end - start);
    }
    id = read;
    m_Stack[m_iDepth++] = {read, HUNK_LONG, static_cast<int>(end)};
    return static_cast<int>(length);
}

bool IFFInput::EndHunk(bool seekToEnd)
{
    if (m_iDepth == 0)
        return false;
    int end = m_Stack[--m_iDepth].position;
    if (!seekToEnd)
        return true;
    if (m_pStream->GetCurrentPosition() == end)
        return true;
    m_pStream->Seek(end);
    return false;
}

bool IFFInput::EndOfHunk()
{
    return m_iDepth > 0 && m_pStream->GetCurrentPosition() == m_Stack[m_iDepth - 1].position;
}

int IFFInput::Remaining()
{
    int left = m_Stack[m_iDepth - 1].position - m_pStream->GetCurrentPosition();
    return left > 0 ? left : 0;
}

int IFFInput::LoadHunk(void* buffer)
{
    if (m_iDepth == 0 || !m_pStream)
        return 0;
    return m_pStream->Read(buffer, Remaining());
}

int IFFInput::LoadHunk(void** buffer, int* size)
{
    if (m_iDepth == 0 || !m_pStream)
        return 0;
    // The length comes from the file: allocate no more than the stream holds.
    int left = Remaining();
    int available = m_pStream->GetSize();
    if (available < left)
        left = available;
    if (left <= 0)
        return 0;
    void* block = MemoryManager::Alloc(static_cast<uint>(left));
    if (!block)
        return 0;
    int n = m_pStream->Read(block, left);
    if (n <= 0) {
        MemoryManager::Free(block);
        return 0;
    }
    *buffer = block;
    *size = n;
    return n;
}

void IFFInput::UnloadHunk(void* buffer)
{
    if (buffer)
        MemoryManager::Free(buffer);
}

int IFFInput::ReadString(char* buffer, int size)
{
    uint count = 0xFFFFFFFFu;
    ReadUInt32(count);
    if (count == 0xFFFFFFFFu) {
        if (size > 0)
            buffer[0] = 0;
        return 0;
    }
    int fits = count < static_cast<uint>(size > 0 ? size : 0) ? static_cast<int>(count) : (size > 0 ? size : 0);
    int got = fits > 0 ? m_pStream->Read(buffer, fits) : 0;
    if (got < 0)
        got = 0;
    // Terminated even when the stored text was cut to fit or the file ends.
    if (size > 0)
        buffer[got < size ? got : size - 1] = 0;
    uint rest = count - static_cast<uint>(fits);
    if (rest > 0)
        m_pStream->Skip(rest > INT_MAX ? INT_MAX : static_cast<int>(rest));
    return static_cast<int>(count - 1);
}

int IFFInput::ReadString(BaseString<CStrTraits>& text)
{
    text.Empty();
    uint count = 0xFFFFFFFFu;
    ReadUInt32(count);
    if (count == 0xFFFFFFFFu || count == 0)
        return 0;
    // The count comes from the file: reserve no more than the stream holds.
    uint chars = count - 1;
    int available = m_pStream->GetSize();
    uint fits = available <= 0 ? 0 : (chars < static_cast<uint>(available) ? chars : static_cast<uint>(available));
    if (fits > 0) {
        text.Reserve(fits);
        if (text.Capacity() >= fits) {
            int got = m_pStream->Read(const_cast<char*>(text.cstr()), static_cast<int>(fits));
            text.SetLength(got > 0 ? static_cast<uint>(got) : 0);
        }
    }
    uint rest = count - fits; // the terminator and whatever was not there
    m_pStream->Skip(rest > INT_MAX ? INT_MAX : static_cast<int>(rest));
    return static_cast<int>(chars);
}

void IFFInput::ReadLittle(void* value, int size)
{
    m_pStream->Read(value, size);
    SwapFromLittle(value, size);
}

void IFFInput::ReadInt(int& value)
{
    uchar b[4] = {};
    if (m_pStream->Read(b, 4) == 4)
        value = static_cast<int>(FromBigEndian(b, 4));
}

void IFFInput::ReadShort(short& value)
{
    uchar b[2] = {};
    if (m_pStream->Read(b, 2) == 2)
        value = static_cast<short>(FromBigEndian(b, 2));
}

int IFFInput::Read(void* buffer, int count)
{
    return m_pStream->Read(buffer, count);
}

int IFFInput::Seek(int position)
{
    return m_pStream->Seek(position);
}

int IFFInput::Skip(int count)
{
    return m_pStream->Skip(count);
}

int IFFInput::GetCurrentPosition()
{
    return m_pStream->GetCurrentPosition();
}

void IFFInput::Close()
{
    if (m_pStream)
        m_pStream->Close();
    m_pStream = nullptr;
    m_bOpen = false;
    m_iDepth = 0;
}

// Writer.

bool IFFOutput::Create(COutputStream* stream, HunkID formType)
{
    Close();
    m_pStream = stream;
    if (!stream || !stream->IsOpen())
        return false;
    BeginHunk("FORM");
    stream->Write(formType.Bytes(), 4);
    m_bOpen = true;
    return true;
}

int IFFOutput::Begin(HunkID id, int kind)
{
    if (m_iDepth >= MAX_DEPTH) {
        ++m_iRefused;
        return -1;
    }
    static const uchar zeros[4] = {};
    m_pStream->Write(id.Bytes(), 4);
    m_pStream->Write(zeros, kind == HUNK_LONG ? 4 : 2);
    m_Stack[m_iDepth] = {id, kind, m_pStream->GetCurrentPosition()};
    return ++m_iDepth;
}

int IFFOutput::BeginHunk(HunkID id)
{
    return Begin(id, HUNK_LONG);
}

int IFFOutput::BeginSubHunk(HunkID id)
{
    return Begin(id, HUNK_SHORT);
}

bool IFFOutput::EndHunk()
{
    if (m_iRefused > 0) {
        --m_iRefused;
        return false;
    }
    if (m_iDepth == 0)
        return false;
    int p = m_pStream->GetCurrentPosition();
    const Entry& hunk = m_Stack[--m_iDepth];
    uchar field[4];
    uint length = static_cast<uint>(p - hunk.position);
    if (hunk.kind == HUNK_LONG) {
        m_pStream->Seek(hunk.position - 4);
        ToBigEndian(field, length, 4);
        m_pStream->Write(field, 4);
    } else {
        m_pStream->Seek(hunk.position - 2);
        ToBigEndian(field, length & 0xFFFF, 2);
        m_pStream->Write(field, 2);
    }
    m_pStream->Seek(p);
    return true;
}

void IFFOutput::WriteLittle(const void* value, int size)
{
    uchar b[4];
    std::memcpy(b, value, static_cast<size_t>(size));
    SwapFromLittle(b, size);
    m_pStream->Write(b, size);
}

void IFFOutput::Write(int value)
{
    uchar b[4];
    ToBigEndian(b, static_cast<uint>(value), 4);
    m_pStream->Write(b, 4);
}

void IFFOutput::Write(short value)
{
    uchar b[2];
    ToBigEndian(b, static_cast<ushort>(value), 2);
    m_pStream->Write(b, 2);
}

void IFFOutput::WriteString(const char* text)
{
    if (!text) {
        WriteUInt32(0xFFFFFFFFu);
        return;
    }
    uint count = static_cast<uint>(std::strlen(text)) + 1;
    WriteUInt32(count);
    m_pStream->Write(text, static_cast<int>(count));
}

int IFFOutput::Write(const void* buffer, int count)
{
    return m_pStream->Write(buffer, count);
}

int IFFOutput::Seek(int position)
{
    return m_pStream->Seek(position);
}

int IFFOutput::GetCurrentPosition()
{
    return m_pStream->GetCurrentPosition();
}

void IFFOutput::Close()
{
    if (m_pStream) {
        m_iRefused = 0;
        if (m_iDepth > 0)
            EndHunk();
        m_pStream->Close();
    }
    m_pStream = nullptr;
    m_bOpen = false;
    m_iDepth = 0;
}

} // namespace qlr
