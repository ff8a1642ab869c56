#include "common/qlr_staticbuffer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/qlr_memoryallocator.h"
#include "plat_debug.h"

namespace qlr {

StaticBuffer* g_pStatic = nullptr;

// A pooled string: the head, then the characters and their terminator.
// The tree is ordered by `key`, a mix of `hash`: the plain h * 37 + c hash
// of names that differ only in their last characters ("t1", "t2" ...) is
// nearly sequential, and a tree ordered by it (never rebalanced) would grow
// into a list. The key fills what was padding, so a head keeps its size.
struct IStaticBuffer::Node {
    const char* string; // the characters right behind this head
    uint hash;          // h * 37 + c of the string, as CStr::GetHashValue
    uint key;           // MixOf(hash): the tree's order
    Node* child[2];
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
    m_pRoot = nullptr;
    return true;
}

void IStaticBuffer::FreeBlock()
{
    if (m_pData)
        MemoryManager::Free(m_pData);
    m_pData = m_pTop = m_pEnd = nullptr;
    m_iSize = 0;
    m_pRoot = nullptr;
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
    std::memset(m_pTop, 0, size);
}

const char* IStaticBuffer::Lookup(const char* text, uint n, bool add)
{
    ScopedLock lock(&m_Lock, &m_bThreadSafe);
    // A thread-safe pool makes the "already pooled" test here, under its lock.
    if (m_bThreadSafe && IsAllocatedMTSafe(text) && text[n] == 0)
        return text;

    const uint hash = HashOf(text, n);
    const uint key = MixOf(hash);
    Node** link = &m_pRoot;
    while (Node* node = *link) {
        // The stored text must end where the wanted one does, or a shorter
        // text would be answered with a longer string that starts like it.
        if (node->key == key && std::strncmp(node->string, text, n) == 0 && node->string[n] == 0)
            return node->string;
        link = &node->child[key < node->key ? 1 : 0];
    }
    if (!add)
        return nullptr;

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
    node->child[0] = node->child[1] = nullptr;
    *link = node;
    return chars;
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

} // namespace qlr
