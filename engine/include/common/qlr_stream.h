// Streams: the small read and write interfaces that the chunk container, the
// XML model and the text formats work on, over a growing memory buffer or a
// fixed block of memory. Streams over files are in files/qlr_filestream.h.
#pragma once
#include <cstdarg>

#include "common/qlr_memory.h"

namespace qlr {

class MemoryBuffer;
class CStr;
struct CStrTraits;
template <class Traits> class BaseString;

class QLR_API CStream {
public:
    QLR_MEMORY_OPERATORS

    virtual ~CStream() = default;
    virtual bool IsOpen() const { return false; }
    // Moves to an absolute position; answers the position asked for.
    virtual int Seek(int position) = 0;
    virtual int GetCurrentPosition() = 0;
    virtual void Close() = 0;
};

class QLR_API COutputStream : public CStream {
public:
    // Answers the bytes written.
    virtual int Write(const void* buffer, int count) = 0;

    COutputStream& operator<<(char c);
    // The characters without the terminator.
    COutputStream& operator<<(const char* text);
    COutputStream& operator<<(const BaseString<CStrTraits>& text);
    // Nothing for a null or empty handle.
    COutputStream& operator<<(CStr text);
};

class QLR_API CInputStream : public CStream {
public:
    // Answers the bytes read.
    virtual int Read(void* buffer, int count) = 0;
    // The bytes from the current position to the end.
    virtual int GetSize() = 0;
    // Moves forward by at most the remaining bytes; answers the count asked.
    virtual int Skip(int count);
};

// Writes into a memory buffer (not owned) at its position, growing it.
class QLR_API CMemoryOutputStream : public COutputStream {
public:
    CMemoryOutputStream() = default;
    explicit CMemoryOutputStream(MemoryBuffer* buffer) : m_pBuffer(buffer) {}
    ~CMemoryOutputStream() override { m_pBuffer = nullptr; }
    CMemoryOutputStream(const CMemoryOutputStream&) = default;
    CMemoryOutputStream& operator=(const CMemoryOutputStream&) = default;

    bool IsOpen() const override { return m_pBuffer != nullptr; }
    // Stops at the buffer's size; answers the position asked for.
    int Seek(int position) override;
    int GetCurrentPosition() override;
    void Close() override { m_pBuffer = nullptr; }
    int Write(const void* buffer, int count) override;

    MemoryBuffer* GetBuffer() const { return m_pBuffer; }

private:
    MemoryBuffer* m_pBuffer = nullptr;
};

// Reads from a memory buffer (not owned) at its position.
class QLR_API CMemoryInputStream : public CInputStream {
public:
    CMemoryInputStream() = default;
    explicit CMemoryInputStream(MemoryBuffer* buffer) : m_pBuffer(buffer) {}
    ~CMemoryInputStream() override { m_pBuffer = nullptr; }
    CMemoryInputStream(const CMemoryInputStream&) = default;
    CMemoryInputStream& operator=(const CMemoryInputStream&) = default;

    bool IsOpen() const override { return m_pBuffer != nullptr; }
    // Stops at the buffer's size; answers the position asked for.
    int Seek(int position) override;
    int GetCurrentPosition() override;
    void Close() override { m_pBuffer = nullptr; }
    int Read(void* buffer, int count) override;
    int GetSize() override;
    // Moves by the smaller of the count and the buffer's whole size (not the
    // remaining bytes), stopping at the end, and answers that smaller number.
    int Skip(int count) override;

    MemoryBuffer* GetBuffer() const { return m_pBuffer; }

private:
    MemoryBuffer* m_pBuffer = nullptr;
};

// Reads from a caller's block of memory (not owned).
class QLR_API CBufferInputStream : public CInputStream {
public:
    CBufferInputStream() = default;
    CBufferInputStream(const void* block, int length)
        : m_pBlock(static_cast<const uchar*>(block)), m_iLength(block && length > 0 ? length : 0)
    {
    }
    ~CBufferInputStream() override = default;
    CBufferInputStream(const CBufferInputStream&) = default;
    CBufferInputStream& operator=(const CBufferInputStream&) = default;

    bool IsOpen() const override { return m_pBlock != nullptr; }
    // Positions stay within the block: a seek past its end stops there.
    int Seek(int position) override;
    int GetCurrentPosition() override { return m_iPosition; }
    void Close() override;
    int Read(void* buffer, int count) override;
    int GetSize() override { return m_iLength - m_iPosition; }
    // Answers the bytes passed over.
    int Skip(int count) override;

    // For readers that know the stream's kind and take small values without
    // a call: the position, and the next n bytes in place with the position
    // moved past them (null, and nothing moved, when fewer remain).
    int Tell() const { return m_iPosition; }
    const uchar* Take(uint n)
    {
        if (!m_pBlock || n > static_cast<uint>(m_iLength - m_iPosition))
            return nullptr;
        const uchar* bytes = m_pBlock + m_iPosition;
        m_iPosition += static_cast<int>(n);
        return bytes;
    }

private:
    const uchar* m_pBlock = nullptr;
    int m_iPosition = 0;
    int m_iLength = 0;
};

// Formats into the caller's buffer with the C library's vsprintf.
QLR_API int __vsprintf(char* buffer, const char* format, va_list args);

} // namespace qlr
