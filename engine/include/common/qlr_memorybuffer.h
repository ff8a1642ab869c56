// A growable byte buffer with a read/write position.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

class QLR_API MemoryBuffer {
public:
    QLR_MEMORY_OPERATORS

    explicit MemoryBuffer(uint capacity = 1024);
    ~MemoryBuffer();
    // Copies the four fields: both buffers then share one storage.
    MemoryBuffer& operator=(const MemoryBuffer& other) = default;
    MemoryBuffer(const MemoryBuffer&) = delete;

    void Write(const void* source, uint n);
    int Read(void* destination, uint n);
    void Seek(uint position) { m_iPosition = position < m_iSize ? position : m_iSize; }
    uint Tell() const { return m_iPosition; }
    uint GetSize() const { return m_iSize; }
    uint GetLength() const { return m_iCapacity; }
    uchar* GetData() { return m_pData; }
    const uchar* GetData() const { return m_pData; }
    bool Eof() const { return m_iPosition == m_iSize; }
    // The next n bytes at the position for the caller to fill, as Write
    // would have written them: their address, with the position (and the
    // size, where it passes it) moved past them. The storage grows as Write
    // grows it (at least doubling); null, and nothing moved, when no room
    // could be made. The position never passes the capacity, so one
    // comparison decides whether they fit.
    uchar* TakeRoom(uint n)
    {
        if (n > m_iCapacity - m_iPosition)
            return TakeRoomGrowing(n);
        uchar* bytes = m_pData + m_iPosition;
        m_iPosition += n;
        if (m_iSize < m_iPosition)
            m_iSize = m_iPosition;
        return bytes;
    }
    // The next n bytes in place with the position moved past them, as Read
    // would copy them; null, and nothing moved, when fewer remain.
    const uchar* Take(uint n)
    {
        if (n > m_iSize - m_iPosition)
            return nullptr;
        const uchar* bytes = m_pData + m_iPosition;
        m_iPosition += n;
        return bytes;
    }
    // Makes room for n bytes at the position, counts them in the size and
    // answers their address without moving the position; null when no room
    // could be made.
    uchar* Append(uint n);
    // Makes room for n bytes in all; false when no room could be made.
    bool Grow(uint n);
    // Resizes the storage to exactly n bytes and empties the buffer.
    void Reallocate(uint n);

private:
    uchar* TakeRoomGrowing(uint n);

    uchar* m_pData;
    uint m_iCapacity;
    uint m_iPosition;
    uint m_iSize;
};

} // namespace qlr
