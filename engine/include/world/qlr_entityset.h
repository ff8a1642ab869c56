// A set of a world's entities walked in the order the entities were made
// (the order of their serials).
// The world's frame, its not-visible pass and the physics events go through
// their entities in that order, so that two runs that make the same entities
// step them alike whatever addresses the allocator handed out.
//
// Each entry keeps the entity's place in that order beside its address: a walk
// over a copy of the set can ask whether an entry is still in the set
// without touching an entity that a handler freed meanwhile. Insert, Remove
// and Find take a live entity.
#pragma once
#include <cstdint>

#include "common/qlr_containers.h"
#include "qlr_api.h"

namespace qlr {

class Entity;

class QLR_API EntitySet {
public:
    struct Entry {
        std::uint64_t order = 0;
        Entity* entity = nullptr;
        operator Entity*() const { return entity; }
        bool operator<(const Entry& other) const { return order < other.order; }
        bool operator==(const Entry& other) const { return order == other.order; }
    };

    // False, with nothing changed, when the entity is present already.
    bool Insert(Entity* entity);
    bool Insert(const Entry& entry) { return m_Entries.Insert(entry); }
    bool Remove(Entity* entity);
    // The entity's index, or -1.
    int Find(Entity* entity) const;
    bool Contains(const Entry& entry) const { return m_Entries.Find(entry) >= 0; }
    // The index of the first entry at or after the place in the order.
    uint LowerBound(std::uint64_t order) const;

    uint Count() const { return m_Entries.Count(); }
    Entity* operator[](uint i) const { return m_Entries[i].entity; }
    const Entry& EntryAt(uint i) const { return m_Entries[i]; }
    void Clear() { m_Entries.Clear(); }
    void Swap(EntitySet& other) { m_Entries.Swap(other.m_Entries); }

    const Entry* begin() const { return m_Entries.begin(); }
    const Entry* end() const { return m_Entries.end(); }

    static Entry EntryOf(Entity* entity);

private:
    Set<Entry> m_Entries;
};

} // namespace qlr
