// The scratch ring that convex volumes and polyhedra take their storage
// from. Blocks are handed out one after the other and never freed one by
// one; a request that does not fit behind the last block starts again at the
// beginning, reusing the oldest memory. A volume or polyhedron built on the
// ring is a working object for one computation: its blocks stay valid only
// until the ring wraps over them. Unlocked: one thread at a time.
#pragma once
#include <cstring>
#include <new>
#include <type_traits>

#include "qlr_api.h"

namespace qlr {

class QLR_API ConvexStaticBuffer {
public:
    static constexpr uint ALIGNMENT = 4;
    // The capacity of the process-wide ring: room for the largest single
    // computation (a box clipped by a volume of 64 planes, or a polyhedron
    // extended by a point) many times over, so that the blocks of one
    // computation are not overrun while it runs.
    static constexpr uint DEFAULT_CAPACITY = 1u << 20;

    // Reserves the capacity (rounded up to the alignment) from the memory
    // manager; nothing for 0.
    explicit ConvexStaticBuffer(uint capacity);
    ~ConvexStaticBuffer();
    ConvexStaticBuffer(const ConvexStaticBuffer&) = delete;
    ConvexStaticBuffer& operator=(const ConvexStaticBuffer&) = delete;

    // A block of size bytes (rounded up to the alignment) behind the last
    // one, or at the start of the ring when it does not fit there. Null,
    // with a log line, for a request larger than the whole ring (or when
    // the ring has no memory).
    void* Alloc(uint size);
    // Grows the last block in place when the ring has room behind it;
    // otherwise a new block (the caller copies what it needs). Null as for
    // Alloc.
    void* Resize(void* block, uint size);

    uint GetCapacity() const { return m_iCapacity; }
    uint GetUsed() const { return m_iUsed; }
    const unsigned char* GetBase() const { return m_pBase; }
    const void* GetLast() const { return m_pLast; }

    // The process-wide ring (made on first use).
    static ConvexStaticBuffer& Get();

private:
    unsigned char* m_pBase = nullptr;
    unsigned char* m_pLast; // all bits set when none was handed out
    uint m_iCapacity = 0;
    uint m_iUsed = 0;
    uint m_iAlignment = ALIGNMENT;
};

// A growable array of plain values on the scratch ring: data, capacity,
// count and the ring. When an append finds it full it grows to capacity * 2
// + 8 elements (the block grows in place when it is the ring's last one,
// else the elements are copied to a new block). An append that cannot get
// memory is dropped; the caller sees the count unchanged. Copies take a
// block of their own from the ring.
template <class T> class ScratchArray {
    static_assert(std::is_trivially_copyable_v<T>, "scratch arrays hold plain values");

public:
    ScratchArray() : m_pBuffer(&ConvexStaticBuffer::Get()) {}
    explicit ScratchArray(ConvexStaticBuffer* buffer) : m_pBuffer(buffer) {}
    ScratchArray(const ScratchArray& other) : m_pBuffer(other.m_pBuffer) { CopyFrom(other); }
    ScratchArray& operator=(const ScratchArray& other)
    {
        if (this != &other) {
            m_pData = nullptr;
            m_iCapacity = 0;
            m_iCount = 0;
            CopyFrom(other);
        }
        return *this;
    }

    // The index of the new element, or -1 when the ring had no room.
    int Insert(const T& item)
    {
        if (m_iCount == m_iCapacity) {
            T aside = item; // the item may live in the old block
            if (!Grow())
                return -1;
            m_pData[m_iCount] = aside;
        } else {
            m_pData[m_iCount] = item;
        }
        return static_cast<int>(m_iCount++);
    }
    // The last element moves into the slot.
    void RemoveAtSwap(uint i)
    {
        --m_iCount;
        if (i != m_iCount)
            m_pData[i] = m_pData[m_iCount];
    }
    // Room for n elements; false when the ring had none.
    bool Reserve(uint n)
    {
        while (m_iCapacity < n)
            if (!Grow())
                return false;
        return true;
    }
    void Clear() { m_iCount = 0; }
    uint Count() const { return m_iCount; }
    uint Capacity() const { return m_iCapacity; }
    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }
    T& operator[](uint i) { return m_pData[i]; }
    const T& operator[](uint i) const { return m_pData[i]; }
    ConvexStaticBuffer* GetBuffer() const { return m_pBuffer; }

private:
    bool Grow()
    {
        uint n = m_iCapacity * 2 + 8;
        T* block = static_cast<T*>(m_pBuffer->Resize(m_pData, static_cast<uint>(sizeof(T)) * n));
        if (!block)
            return false;
        if (block != m_pData && m_iCount)
            std::memmove(static_cast<void*>(block), m_pData, sizeof(T) * m_iCount);
        m_pData = block;
        m_iCapacity = n;
        return true;
    }
    void CopyFrom(const ScratchArray& other)
    {
        if (!other.m_iCount)
            return;
        T* block = static_cast<T*>(m_pBuffer->Alloc(static_cast<uint>(sizeof(T)) * other.m_iCount));
        if (!block)
            return;
        std::memcpy(static_cast<void*>(block), other.m_pData, sizeof(T) * other.m_iCount);
        m_pData = block;
        m_iCapacity = m_iCount = other.m_iCount;
    }

    T* m_pData = nullptr;
    uint m_iCapacity = 0;
    uint m_iCount = 0;
    ConvexStaticBuffer* m_pBuffer;
};

} // namespace qlr
