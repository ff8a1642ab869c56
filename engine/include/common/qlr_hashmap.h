// The engine's hash map: open addressing with double hashing in one block of
// entries, lazy deletion, and a load of at most one half.
#pragma once
#include <type_traits>

#include "common/qlr_assert.h"
#include "common/qlr_memory.h"
#include "common/qlr_strings.h"

namespace qlr {

// Hash and equality of a key kind. Integer keys are mixed by a 64-bit
// multiply folded to 32 bits: the table takes the low bits of the hash, and
// keys on a stride (multiples of 4,096, addresses, ids) would otherwise all
// land on a few entries.
template <class K, class = void> struct HashTraits;

template <class K> struct HashTraits<K, std::enable_if_t<std::is_integral_v<K> || std::is_enum_v<K>>> {
    static uint Hash(K key)
    {
        uint64 v = static_cast<uint64>(key);
        if constexpr (sizeof(K) > 4)
            v = (v ^ (v >> 32)) & 0xFFFFFFFFu;
        else
            v &= 0xFFFFFFFFu;
        uint64 p = v * 0x9E3779B97F4A7C15ull;
        return static_cast<uint>(p >> 32) ^ static_cast<uint>(p);
    }
    static bool Equal(K a, K b) { return a == b; }
};

// Text keys with case: the engine's string hash; a null key hashes to 0 and
// equals only another null key. The map keeps the pointer, not a copy.
template <> struct HashTraits<CStr> {
    static uint Hash(CStr key) { return key.GetHashValue(); }
    static bool Equal(CStr a, CStr b) { return a == b; }
};
template <> struct HashTraits<const char*> {
    static uint Hash(const char* key) { return CStr(key).GetHashValue(); }
    static bool Equal(const char* a, const char* b) { return CStr(a) == CStr(b); }
};

// Text keys without case (only A-Z folded), for C strings or CStr. Keys must
// not be null.
struct HashTraitsI {
    static uint Hash(CStr key) { return GetHashValueI(key); }
    static bool Equal(CStr a, CStr b) { return a.cstr() == b.cstr() || qlr_strcmpi(a.cstr(), b.cstr()) == 0; }
};

enum HashEntryState { HASH_EMPTY = 0, HASH_USED = 1, HASH_DELETED = 2 };

template <class K, class V, class Traits = HashTraits<K>> class HashMap {
    static_assert(std::is_trivially_destructible_v<K> && std::is_trivially_destructible_v<V>,
                  "HashMap keeps keys and values in raw entries that are never destroyed");

public:
    struct Entry {
        uint state;
        K key;
        V value;
    };

    HashMap() = default;
    HashMap(const HashMap& other) { *this = other; }
    ~HashMap()
    {
        if (m_pEntries)
            MemoryManager::Free(m_pEntries);
        m_pEntries = nullptr;
    }

    // Clears this map (keeping its block), then inserts the source's keys in
    // the source's slot order.
    HashMap& operator=(const HashMap& other)
    {
        if (this == &other)
            return *this;
        Clear();
        for (uint i = 0; i < other.m_iCapacity; ++i) {
            const Entry& e = other.m_pEntries[i];
            if (e.state == HASH_USED)
                Insert(e.key, e.value);
        }
        return *this;
    }

    // False, with nothing changed, when the key is present (the stored value
    // stays), or when no room could be made for it.
    bool Insert(const K& key, const V& value)
    {
        if (m_iUsed + m_iDeleted >= m_iCapacity / 2) {
            uint n = m_iCapacity;
            if (m_iUsed >= m_iCapacity / 2)
                n = m_iCapacity * 2 < 8 ? 8 : m_iCapacity * 2;
            // A refused block leaves the old one; it still serves while an
            // empty entry remains after this insertion.
            if (!Rebuild(n) && (m_iCapacity == 0 || m_iUsed + m_iDeleted + 1 >= m_iCapacity))
                return false;
        }
        const uint mask = m_iCapacity - 1;
        const uint h = Traits::Hash(key);
        const uint step = (2 * h + 1) & mask;
        uint i = h & mask;
        while (m_pEntries[i].state == HASH_USED && !Traits::Equal(m_pEntries[i].key, key))
            i = (i + step) & mask;
        if (m_pEntries[i].state == HASH_USED)
            return false;
        Entry* target = &m_pEntries[i];
        if (target->state == HASH_DELETED) {
            // The key may still sit further along the sequence.
            for (i = (i + step) & mask; m_pEntries[i].state != HASH_EMPTY; i = (i + step) & mask) {
                if (m_pEntries[i].state == HASH_USED && Traits::Equal(m_pEntries[i].key, key))
                    return false;
            }
            --m_iDeleted;
        }
        target->state = HASH_USED;
        target->key = key;
        target->value = value;
        ++m_iUsed;
        return true;
    }

    // The value stored for key, or a zero value when absent.
    V Find(const K& key) const
    {
        const Entry* e = Lookup(key);
        return e ? e->value : V();
    }

    bool Find(const K& key, V& value) const
    {
        const Entry* e = Lookup(key);
        if (!e)
            return false;
        value = e->value;
        return true;
    }

    // The entry that holds key, or null (the stored key can be read there).
    const Entry* FindEntry(const K& key) const { return Lookup(key); }

    bool Remove(const K& key)
    {
        Entry* e = const_cast<Entry*>(Lookup(key));
        if (!e)
            return false;
        e->state = HASH_DELETED;
        --m_iUsed;
        ++m_iDeleted;
        return true;
    }

    // Empties the map; the block and the capacity stay.
    void Clear()
    {
        for (uint i = 0; i < m_iCapacity; ++i)
            m_pEntries[i].state = HASH_EMPTY;
        m_iDeleted = 0;
        m_iUsed = 0;
    }

    uint Count() const { return m_iUsed; }
    uint GetCapacity() const { return m_iCapacity; }
    uint GetDeleted() const { return m_iDeleted; }

    // Walking: entries 0 .. capacity - 1, the used ones hold the keys.
    const Entry& GetEntry(uint i) const
    {
        QLR_DEBUG_ASSERT(i < m_iCapacity);
        return m_pEntries[i];
    }
    Entry& GetEntry(uint i)
    {
        QLR_DEBUG_ASSERT(i < m_iCapacity);
        return m_pEntries[i];
    }

private:
    const Entry* Lookup(const K& key) const
    {
        if (m_iUsed == 0)
            return nullptr;
        const uint mask = m_iCapacity - 1;
        const uint h = Traits::Hash(key);
        const uint step = (2 * h + 1) & mask;
        for (uint i = h & mask;; i = (i + step) & mask) {
            const Entry& e = m_pEntries[i];
            if (e.state == HASH_EMPTY)
                return nullptr;
            if (e.state == HASH_USED && Traits::Equal(e.key, key))
                return &e;
        }
    }

    // Moves the used entries into a fresh block of n entries (a power of two
    // from 8 up), dropping the deleted ones. False when no block was given.
    bool Rebuild(uint n)
    {
        Entry* block = static_cast<Entry*>(MemoryManager::Alloc(n * static_cast<uint>(sizeof(Entry))));
        if (!block)
            return false;
        for (uint i = 0; i < n; ++i)
            new (&block[i]) Entry{HASH_EMPTY, K(), V()};
        const uint mask = n - 1;
        for (uint i = 0; i < m_iCapacity; ++i) {
            const Entry& e = m_pEntries[i];
            if (e.state != HASH_USED)
                continue;
            const uint h = Traits::Hash(e.key);
            const uint step = (2 * h + 1) & mask;
            uint j = h & mask;
            while (block[j].state == HASH_USED)
                j = (j + step) & mask;
            block[j] = e;
        }
        if (m_pEntries)
            MemoryManager::Free(m_pEntries);
        m_pEntries = block;
        m_iCapacity = n;
        m_iDeleted = 0;
        return true;
    }

    Entry* m_pEntries = nullptr;
    uint m_iCapacity = 0;
    uint m_iDeleted = 0;
    uint m_iUsed = 0;
};

} // namespace qlr
