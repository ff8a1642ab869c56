#include "common/qlr_staticbuffer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/qlr_memoryallocator.h"
#include "plat_debug.h"

namespace qlr {

StaticBuffer* g_pStatic = nullptr;

// A pooled string: the head, then the characters and their terminator.
// The index is bucketed by `key`, a mix of `hash`: the plain h * 37 + c
// hash of names that differ only in their last characters ("t1", "t2" ...)
// is nearly sequential and would fill neighbouring buckets. The head is 32
// bytes on 64-bit, so what follows a string in the block lies where it
// always did.
struct IStaticBuffer::Node {
    const char* string; // the characters right behind this head
    uint hash;          // h * 37 + c of the string, as CStr::GetHashValue
    uint key;           // MixOf(hash): where its slot is looked for first
    uint length;        // characters before the terminator
    uint unused[3];
};

// A slot of the index: where a string's head lies in the block and its
// hash, so that a lookup that misses reads the slot array alone, not the
// heads spread over the block; eight bytes, so that more of the array
// stays in the cache. Open addressing, probed in order from the key's slot;
// at most half are used.
struct IStaticBuffer::Slot {
    uint place; // the head's offset in the block plus one; 0: free
    uint hash;
};

namespace {

// h * 37 + c over n characters taken as signed bytes: CStr::GetHashValue.
uint HashOf(const char* text, uint n)
{
    uint h = 0;
    for (uint i = 0; i < n; ++i)
        h = h * 37u + static_cast<uint>(static_cast<int>(static_cast<signed char>(text[i])));
    return h;
}

// Spreads the bits of a hash over the whole word (the 32-bit finaliser of
// MurmurHash3): a bijection, so texts of one hash share one key and no
// others do, and neighbouring hashes land far apart.
uint MixOf(uint h)
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

uint LengthOf(const char* text)
{
    return static_cast<uint>(std::strlen(text));
}

// The length of text cut at `length` characters.
uint LengthWithin(const char* text, uint length)
{
    return static_cast<uint>(::strnlen(text, length));
}

} // namespace

const char* StaticBuffer::AddIntString(int value)
{
    return qlr::AddIntString(value);
}

const char* AddIntString(int value)
{
    if (!g_pStatic)
        return nullptr;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    // A local buffer never lies in the pool: straight to the lookup.
    return g_pStatic->_AddString(text);
}

StaticBuffer* CreateStaticBuffer(uint size, uint flags)
{
    if (size == 0)
        return nullptr;
    auto* pool = new IStaticBuffer(size, (flags & SBF_THREADSAFE) != 0);
    if (pool && !pool->GetData()) {
        delete pool;
        return nullptr;
    }
    return pool;
}

IStaticBuffer::IStaticBuffer(uint size, bool threadSafe)
{
    m_bThreadSafe = threadSafe;
    Init(size);
}

IStaticBuffer::~IStaticBuffer()
{
    FreeBlock();
}

bool IStaticBuffer::Init(uint size)
{
    ScopedLock lock(&m_Lock, &m_bThreadSafe);
    FreeBlock();
    // The block is zeroed piece by piece as it is handed out, not here: a
    // large pool of which little is used touches only the pages it uses.
    auto* data = static_cast<uchar*>(MemoryManager::Alloc(size));
    if (!data)
        return false;
    m_pData = data;
    m_pTop = data;
    m_pEnd = data + size;
    m_iSize = size;
    return true;
}

void IStaticBuffer::FreeBlock()
{
    if (m_pData)
        MemoryManager::Free(m_pData);
    m_pData = m_pTop = m_pEnd = nullptr;
    m_iSize = 0;
    if (m_pSlots)
        MemoryManager::Free(m_pSlots);
    m_pSlots = nullptr;
    m_iSlotMask = 0;
    m_iStrings = 0;
    m_pLastNode = nullptr;
}

void IStaticBuffer::Free()
{
    ScopedLock lock(&m_Lock, &m_bThreadSafe);
    FreeBlock();
}

bool IStaticBuffer::_IsAllocated(const void* p)
{
    ScopedLock lock(&m_Lock, &m_bThreadSafe);
    return IsAllocatedMTSafe(p);
}

void* IStaticBuffer::Bump(uint size, uint align)
{
    const auto top = reinterpret_cast<std::uintptr_t>(m_pTop);
    const auto end = reinterpret_cast<std::uintptr_t>(m_pEnd);
    const std::uintptr_t start = (top + (align - 1)) & ~static_cast<std::uintptr_t>(align - 1);
    // The pool never grows: a request past its end is refused, not written.
    if (!m_pData || start > end || size > end - start) {
        char message[160];
        std::snprintf(message, sizeof(message), "StaticBuffer: out of space, %u bytes asked, %u of %u bytes used\n",
                      size, Allocated(), m_iSize);
        plat::OutputDebugString(message);
        return nullptr;
    }
    uchar* result = m_pData + (start - reinterpret_cast<std::uintptr_t>(m_pData));
    // What is handed out, with the alignment gap in front of it, reads zero.
    std::memset(m_pTop, 0, static_cast<size_t>(result + size - m_pTop));
    m_pTop = result + size;
    return result;
}

void* IStaticBuffer::AllocData(uint size)
{
    ScopedLock lock(&m_Lock, &m_bThreadSafe);
    if (size == 0)
        return nullptr;
    return Bump(size, 4);
}

void* IStaticBuffer::AllocData(uint size, const void* source)
{
    ScopedLock lock(&m_Lock, &m_bThreadSafe);
    void* data = AllocData(size);
    if (data)
        std::memcpy(data, source, size);
    return data;
}

void IStaticBuffer::FreeData(uint size)
{
    ScopedLock lock(&m_Lock, &m_bThreadSafe);
    if (size > Allocated()) {
        // Giving back more than was taken would zero memory before the block.
        plat::OutputDebugString("StaticBuffer: FreeData of more than is allocated\n");
        return;
    }
    m_pTop -= size;
    // Strings handed out in what was given back are gone: the index must
    // not lead a lookup into memory that the next allocation reuses.
    if (m_pLastNode && reinterpret_cast<uchar*>(m_pLastNode) >= m_pTop)
        DropFreedStrings();
    std::memset(m_pTop, 0, size);
}

IStaticBuffer::Node* IStaticBuffer::NodeAt(uint place) const
{
    return place ? reinterpret_cast<Node*>(m_pData + (place - 1)) : nullptr;
}

void IStaticBuffer::DropFreedStrings()
{
    // In place, without memory: the freed strings' slots are emptied, then
    // every other string is filed again, going once round the array from
    // an empty slot so that each run of slots is refiled in probe order.
    const uint count = m_iSlotMask + 1;
    uint start = count;
    for (uint i = 0; i < count; ++i) {
        Node* node = NodeAt(m_pSlots[i].place);
        if (node && reinterpret_cast<uchar*>(node) >= m_pTop) {
            m_pSlots[i].place = 0;
            --m_iStrings;
        }
        if (!m_pSlots[i].place && start == count)
            start = i;
    }
    m_pLastNode = nullptr;
    for (uint k = 0; k < count; ++k) {
        const uint i = (start + k) & m_iSlotMask;
        Node* node = NodeAt(m_pSlots[i].place);
        if (!node)
            continue;
        m_pSlots[i].place = 0;
        --m_iStrings;
        Index(node);
    }
}

bool IStaticBuffer::Refile(uint count)
{
    auto* slots = static_cast<Slot*>(MemoryManager::Alloc(count * sizeof(Slot)));
    if (!slots)
        return false;
    std::memset(slots, 0, count * sizeof(Slot));
    Slot* old = m_pSlots;
    const uint oldCount = old ? m_iSlotMask + 1 : 0;
    m_pSlots = slots;
    m_iSlotMask = count - 1;
    m_iStrings = 0;
    m_pLastNode = nullptr;
    for (uint i = 0; i < oldCount; ++i)
        if (Node* node = NodeAt(old[i].place); node && reinterpret_cast<uchar*>(node) < m_pTop)
            Index(node);
    if (old)
        MemoryManager::Free(old);
    return true;
}

bool IStaticBuffer::RoomInIndex()
{
    if (m_pSlots && 2 * (m_iStrings + 1) <= m_iSlotMask + 1)
        return true;
    const uint count = m_pSlots ? 2 * (m_iSlotMask + 1) : 64;
    // A full array that cannot grow still takes strings until it is full.
    return Refile(count) || (m_pSlots && m_iStrings + 1 <= m_iSlotMask);
}

void IStaticBuffer::Index(Node* node)
{
    uint i = node->key & m_iSlotMask;
    while (m_pSlots[i].place)
        i = (i + 1) & m_iSlotMask;
    m_pSlots[i].place = static_cast<uint>(reinterpret_cast<uchar*>(node) - m_pData) + 1;
    m_pSlots[i].hash = node->hash;
    ++m_iStrings;
    if (node > m_pLastNode)
        m_pLastNode = node;
}

uint StaticBuffer::HashText(const char* text, uint* length)
{
    uint h = 0;
    const char* c = text;
    for (; *c; ++c)
        h = h * 37u + static_cast<uint>(static_cast<int>(static_cast<signed char>(*c)));
    *length = static_cast<uint>(c - text);
    return h;
}

const char* IStaticBuffer::Lookup(const char* text, uint n, bool add)
{
    return Lookup(text, n, HashOf(text, n), add);
}

const char* IStaticBuffer::Lookup(const char* text, uint n, uint hash, bool add)
{
    ScopedLock lock(&m_Lock, &m_bThreadSafe);
    // A thread-safe pool makes the "already pooled" test here, under its lock.
    if (m_bThreadSafe && IsAllocatedMTSafe(text) && text[n] == 0)
        return text;

    const uint key = MixOf(hash);
    if (m_pSlots) {
        // The stored text must end where the wanted one does, or a shorter
        // text would be answered with a longer string that starts like it.
        for (uint i = key & m_iSlotMask; const uint place = m_pSlots[i].place; i = (i + 1) & m_iSlotMask) {
            if (m_pSlots[i].hash != hash)
                continue;
            // The characters follow the head; the head itself is not read,
            // so a hit touches the cache lines of the characters alone.
            // Neither text holds a zero before its end, so the comparison
            // stops at the stored string's end, and one that matches the
            // wanted n characters and ends there is the wanted string.
            const char* chars = reinterpret_cast<const char*>(NodeAt(place) + 1);
            if (std::strncmp(chars, text, n) == 0 && chars[n] == 0)
                return chars;
        }
    }
    if (!add)
        return nullptr;
    // A string the index could not hold would be stored again by the next
    // lookup: without a first bucket array nothing is stored.
    if (!RoomInIndex()) {
        plat::OutputDebugString("StaticBuffer: no room for the string index\n");
        return nullptr;
    }
    static_assert(sizeof(void*) != 8 || sizeof(Node) == 32, "a string head is 32 bytes");

    // A size past 32 bits can never fit; Bump refuses and reports it.
    const uint64 bytes = sizeof(Node) + static_cast<uint64>(n) + 1;
    const uint size = bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint>(bytes);
    // Pointers in the head need their natural alignment on 64-bit.
    auto* node = static_cast<Node*>(Bump(size, alignof(Node)));
    if (!node)
        return nullptr;
    char* chars = reinterpret_cast<char*>(node + 1);
    std::memcpy(chars, text, n);
    chars[n] = 0;
    node->string = chars;
    node->hash = hash;
    node->key = key;
    node->length = n;
    Index(node);
    return chars;
}

uint64 IStaticBuffer::StringBytes(uint length)
{
    // As Lookup stores a string: a head aligned for its pointers, then the
    // characters and their terminator.
    return sizeof(Node) + static_cast<uint64>(length) + 1 + (alignof(Node) - 1);
}

const char* IStaticBuffer::_AddString(const char* text)
{
    return Lookup(text, LengthOf(text), true);
}

const char* IStaticBuffer::_AddString(const char* text, uint length)
{
    // A zero before `length` ends the text there.
    return Lookup(text, LengthWithin(text, length), true);
}

const char* IStaticBuffer::_FindString(const char* text)
{
    return Lookup(text, LengthOf(text), false);
}

const char* IStaticBuffer::_FindString(const char* text, uint length, uint hash)
{
    return Lookup(text, length, hash, false);
}

} // namespace qlr
