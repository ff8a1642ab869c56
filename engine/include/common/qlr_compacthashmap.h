// A hash map laid out for lookups that miss the cache: the entries (hash,
// key, value) lie side by side in one array in the order they were entered
// (a removal moves the last entry into the gap), and a table of four-byte
// slots, at most half full, finds them by hash (open addressing with linear
// probing; a removal shifts the slots after it back, so there are no
// tombstones). A slot keeps the entry's position and the top byte of its
// hash, so a probe that lands on another key mostly reads no entry. A
// lookup reads one slot and, mostly, one entry; the table is a quarter of
// the size of a map that keeps its entries in the table.
#pragma once
#include <cstring>
#include <type_traits>

#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memory.h"

namespace qlr {

template <class K, class V, class Traits = HashTraits<K>> class CompactHashMap {
    static_assert(IsRelocatableV<K> && IsRelocatableV<V> && std::is_trivially_destructible_v<K> &&
                      std::is_trivially_destructible_v<V>,
                  "entries are moved as raw memory and never destroyed");

public:
    struct Entry {
        uint hash;
        K key;
        V value;
    };

    // Entries that fit: positions take the low 24 bits of a slot.
    static constexpr uint MAX_COUNT = 0x00FFFFFEu;

    CompactHashMap() = default;
    ~CompactHashMap()
    {
        if (m_pSlots)
            MemoryManager::Free(m_pSlots);
        if (m_pEntries)
            MemoryManager::Free(m_pEntries);
    }
    CompactHashMap(const CompactHashMap&) = delete;
    CompactHashMap& operator=(const CompactHashMap&) = delete;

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

    // False, with nothing changed, when the key is present (the stored value
    // stays), or when no room could be made for it.
    bool Insert(const K& key, const V& value)
    {
        const uint hash = Traits::Hash(key);
        uint i;
        if (m_iCount < m_iCapacity) {
            // One walk of the run: it meets the key if it is there, and ends
            // at the free slot the key takes otherwise.
            for (i = Home(hash, m_iShift);; i = (i + 1) & m_iMask) {
                const uint slot = m_pSlots[i];
                if (slot == 0)
                    break;
                if (Matches(slot, hash, key))
                    return false;
            }
        } else {
            // Full: a present key must not make the table grow.
            if (m_iCount && Lookup(key, hash))
                return false;
            if (!Grow())
                return false;
            i = Home(hash, m_iShift);
            while (m_pSlots[i])
                i = (i + 1) & m_iMask;
        }
        m_pEntries[m_iCount] = Entry{hash, key, value};
        m_pSlots[i] = Tag(hash) | ++m_iCount;
        return true;
    }

    bool Remove(const K& key)
    {
        if (m_iCount == 0)
            return false;
        const uint hash = Traits::Hash(key);
        uint i = Home(hash, m_iShift);
        for (;; i = (i + 1) & m_iMask) {
            const uint slot = m_pSlots[i];
            if (slot == 0)
                return false;
            if (Matches(slot, hash, key))
                break;
        }
        const uint position = (m_pSlots[i] & POSITION) - 1;
        FreeSlot(i);
        // The last entry fills the gap.
        const uint last = --m_iCount;
        if (position != last) {
            const Entry& moved = m_pEntries[last];
            uint j = Home(moved.hash, m_iShift);
            while ((m_pSlots[j] & POSITION) != last + 1)
                j = (j + 1) & m_iMask;
            m_pSlots[j] = Tag(moved.hash) | (position + 1);
            m_pEntries[position] = moved;
        }
        return true;
    }

    // Empties the map; the blocks stay.
    void Clear()
    {
        if (m_pSlots)
            std::memset(m_pSlots, 0, (m_iMask + 1) * sizeof(uint));
        m_iCount = 0;
    }

    uint Count() const { return m_iCount; }
    // The entries in the order the map keeps them (entered order, but for
    // the last entry moved into the place of each removed one).
    const Entry& GetEntry(uint i) const
    {
        QLR_DEBUG_ASSERT(i < m_iCount);
        return m_pEntries[i];
    }

private:
    static constexpr uint POSITION = 0x00FFFFFFu;
    static uint Tag(uint hash) { return hash & ~POSITION; }
    // The slot a hash probes first: the top bits of the hash times 2^32
    // divided by the golden ratio. Keys that differ in their last
    // characters (names numbered in sequence) have hashes close together,
    // and their low bits would fill one run of neighbouring slots, where
    // linear probing grows long; the product spreads them over the table.
    static uint Home(uint hash, uint shift) { return (hash * 0x9E3779B1u) >> shift; }

    bool Matches(uint slot, uint hash, const K& key) const
    {
        if ((slot & ~POSITION) != Tag(hash))
            return false;
        const Entry& e = m_pEntries[(slot & POSITION) - 1];
        return e.hash == hash && Traits::Equal(e.key, key);
    }

    const Entry* Lookup(const K& key) const { return m_iCount ? Lookup(key, Traits::Hash(key)) : nullptr; }
    const Entry* Lookup(const K& key, uint hash) const
    {
        for (uint i = Home(hash, m_iShift);; i = (i + 1) & m_iMask) {
            const uint slot = m_pSlots[i];
            if (slot == 0)
                return nullptr;
            if (Matches(slot, hash, key))
                return &m_pEntries[(slot & POSITION) - 1];
        }
    }

    // Empties slot i and shifts the run after it back: a slot moves into
    // the gap unless its home lies cyclically after the gap and up to
    // itself, where it must stay.
    void FreeSlot(uint i)
    {
        for (uint j = (i + 1) & m_iMask; m_pSlots[j]; j = (j + 1) & m_iMask) {
            const uint home = Home(m_pEntries[(m_pSlots[j] & POSITION) - 1].hash, m_iShift);
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (stays)
                continue;
            m_pSlots[i] = m_pSlots[j];
            i = j;
        }
        m_pSlots[i] = 0;
    }

    // Doubles the room (8 entries at first) and rebuilds the table. False,
    // with nothing changed, when a block was refused.
    bool Grow()
    {
        const uint capacity = m_iCapacity ? 2 * m_iCapacity : 8;
        if (capacity > MAX_COUNT)
            return false;
        const uint size = 2 * capacity;
        auto* slots = static_cast<uint*>(MemoryManager::Alloc(size * static_cast<uint>(sizeof(uint))));
        if (!slots)
            return false;
        auto* entries =
            static_cast<Entry*>(MemoryManager::ReAlloc(m_pEntries, capacity * static_cast<uint>(sizeof(Entry))));
        if (!entries) {
            MemoryManager::Free(slots);
            return false;
        }
        std::memset(slots, 0, size * sizeof(uint));
        const uint mask = size - 1;
        uint shift = 32;
        for (uint s = size; s > 1; s >>= 1)
            --shift;
        for (uint p = 0; p < m_iCount; ++p) {
            uint i = Home(entries[p].hash, shift);
            while (slots[i])
                i = (i + 1) & mask;
            slots[i] = Tag(entries[p].hash) | (p + 1);
        }
        if (m_pSlots)
            MemoryManager::Free(m_pSlots);
        m_pSlots = slots;
        m_iMask = mask;
        m_iShift = shift;
        m_pEntries = entries;
        m_iCapacity = capacity;
        return true;
    }

    uint* m_pSlots = nullptr; // tag | position + 1; 0 for an empty slot
    uint m_iMask = 0;         // table size - 1 (the size is a power of two)
    uint m_iShift = 31;       // 32 - log2(table size), once there is a table
    Entry* m_pEntries = nullptr;
    uint m_iCount = 0;
    uint m_iCapacity = 0; // entries that fit: half the table size
};

} // namespace qlr
