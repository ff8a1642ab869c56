// String-interning pools: every distinct text is stored once, so equal texts
// get equal pointers and names compare by address. A pool is a bump
// allocator over one block zeroed as it is handed out, with a hash index
// of its strings kept beside the block. Each string keeps its hash
// (h * 37 + c, as CStr::GetHashValue) and its length; the index is bucketed
// by a mix of that hash, so names that differ only at the end spread out.
#pragma once
#include "common/qlr_memoryallocator.h"

namespace qlr {

class QLR_API StaticBuffer {
public:
    // Pool objects are small records of the small-block allocator (their
    // blocks come from the memory manager).
    QLR_SMALLBLOCK_OPERATORS

    virtual bool _IsAllocated(const void* p) = 0;
    virtual const char* _FindString(const char* text) = 0;
    // The pooled string equal to text, of `length` characters, found under
    // `hash` (HashText of the same characters): one hashing serves the
    // lookups of one text in several pools.
    virtual const char* _FindString(const char* text, uint length, uint hash) = 0;
    virtual const char* _AddString(const char* text) = 0;
    // The first `length` characters of text, which need not end there.
    virtual const char* _AddString(const char* text, uint length) = 0;
    // Bump allocation rounded to 4 bytes, zero-filled; null for size 0 or
    // when the pool has no room left.
    virtual void* AllocData(uint size) = 0;
    virtual void* AllocData(uint size, const void* source) = 0;
    // Gives back the last `size` bytes allocated, zero-filled again.
    virtual void FreeData(uint size) = 0;
    // Frees the block; strings handed out are invalid from then on.
    virtual void Free() = 0;
    virtual ~StaticBuffer() = default;

    // A null text answers null. An unlocked pool hands back a text that
    // already lies in it without a lookup; a thread-safe pool makes that
    // test under its lock.
    const char* AddString(const char* text)
    {
        if (!text)
            return nullptr;
        if (!m_bThreadSafe && IsAllocatedMTSafe(text))
            return text;
        return _AddString(text);
    }
    const char* AddString(const char* text, uint length)
    {
        if (!text)
            return nullptr;
        // A pooled text is answered as it is only when it ends at length.
        if (!m_bThreadSafe && IsAllocatedMTSafe(text) && EndsWithin(text, length))
            return text;
        return _AddString(text, length);
    }
    const char* FindString(const char* text)
    {
        if (!text)
            return nullptr;
        if (!m_bThreadSafe && IsAllocatedMTSafe(text))
            return text;
        return _FindString(text);
    }
    // As FindString(text); length and hash come from HashText(text).
    const char* FindString(const char* text, uint length, uint hash)
    {
        if (!text)
            return nullptr;
        if (!m_bThreadSafe && IsAllocatedMTSafe(text))
            return text;
        return _FindString(text, length, hash);
    }
    // The hash a pool files text under; `length` receives its length.
    static uint HashText(const char* text, uint* length);
    bool IsAllocated(const void* p) { return m_bThreadSafe ? _IsAllocated(p) : IsAllocatedMTSafe(p); }
    // The unlocked range test [data, top).
    bool IsAllocatedMTSafe(const void* p) const
    {
        auto a = reinterpret_cast<std::uintptr_t>(p);
        return a >= reinterpret_cast<std::uintptr_t>(m_pData) && a < reinterpret_cast<std::uintptr_t>(m_pTop);
    }

    bool IsThreadSafe() const { return m_bThreadSafe; }
    uint GetSize() const { return m_iSize; }
    uchar* GetData() const { return m_pData; }
    uint Allocated() const { return static_cast<uint>(m_pTop - m_pData); }

    // The decimal text of value interned in g_pStatic.
    static const char* AddIntString(int value);

protected:
    // Whether text has a terminator within its first `length` + 1 bytes.
    static bool EndsWithin(const char* text, uint length)
    {
        uint i = 0;
        while (i < length && text[i])
            ++i;
        return text[i] == 0;
    }

    uchar* m_pTop = nullptr;  // next free byte; [data, top) is allocated
    uchar* m_pEnd = nullptr;  // data + size
    uchar* m_pData = nullptr; // start of the block
    uint m_iSize = 0;
    bool m_bThreadSafe = false;
};

class QLR_API IStaticBuffer : public StaticBuffer {
public:
    // A pool without a block.
    IStaticBuffer() = default;
    IStaticBuffer(uint size, bool threadSafe);
    ~IStaticBuffer() override;
    IStaticBuffer(const IStaticBuffer&) = delete;
    IStaticBuffer& operator=(const IStaticBuffer&) = delete;

    // Allocates the block, zeroed as it is handed out; false without one.
    bool Init(uint size);

    // The most bytes of the block that storing a string of `length`
    // characters takes: its head, the characters, the terminator and the
    // alignment gap in front of the head. A pool sized as the sum of this
    // over a set of strings takes them all, whatever their order.
    static uint64 StringBytes(uint length);

    bool _IsAllocated(const void* p) override;
    const char* _FindString(const char* text) override;
    const char* _FindString(const char* text, uint length, uint hash) override;
    const char* _AddString(const char* text) override;
    const char* _AddString(const char* text, uint length) override;
    void* AllocData(uint size) override;
    void* AllocData(uint size, const void* source) override;
    void FreeData(uint size) override;
    void Free() override;

private:
    struct Node;

    // The bump allocation without the lock; `align` is a power of two.
    void* Bump(uint size, uint align);
    // Finds the string of n characters (and, when `add`, stores it).
    const char* Lookup(const char* text, uint n, bool add);
    const char* Lookup(const char* text, uint n, uint hash, bool add);
    struct Slot;

    // Files a new string in the index (which has room for it).
    void Index(Node* node);
    // Makes room for one string more: the slot array doubles when half
    // full. False when it is full and cannot grow.
    bool RoomInIndex();
    // Moves every string into a fresh slot array of `count` slots (a power
    // of two). False when the array cannot be had.
    bool Refile(uint count);
    // Takes the strings at or past the top (given back by FreeData) out of
    // the index.
    void DropFreedStrings();
    // The head a slot's place names; null for a free slot.
    Node* NodeAt(uint place) const;
    void FreeBlock();

    Slot* m_pSlots = nullptr; // m_iSlotMask + 1 of them, or none yet
    uint m_iSlotMask = 0;
    uint m_iStrings = 0;
    Node* m_pLastNode = nullptr; // the highest string head in the block
    CriticalSection m_Lock;
};

// Flags of CreateStaticBuffer.
enum StaticBufferFlags : uint { SBF_THREADSAFE = 1 };

// A new pool of `size` bytes (SBF_THREADSAFE: guarded by its own lock); null
// when the pool object or its block cannot be had.
QLR_API StaticBuffer* CreateStaticBuffer(uint size, uint flags);

// The engine's global pool, thread-safe; the engine object creates it.
QLR_API extern StaticBuffer* g_pStatic;

// The decimal text ("%d") of value interned in g_pStatic.
QLR_API const char* AddIntString(int value);

} // namespace qlr
