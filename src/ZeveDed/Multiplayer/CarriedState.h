// What a host's packets have carried of the session's replicated objects:
// for each object id the bytes of its last update entry, as the server sent
// it or as a client read it. Its hash is the state check that a server and
// its clients log at each game minute of a match; the two agree when the
// client holds what the server sent.
//
// The hash (FNV-1a, 64 bits) runs over the objects in ascending id order,
// each as its id and class id (16 bits each) and the length (32 bits) and
// bytes of its last update entry (none before its first update). For a
// unit the entry holds the unit class's own fields, then its matrix as the
// packets carry it (rotation quantised to 16 bits a component, position as
// floats), its body's velocity, the timing value and its item count, then
// the interactive entity's queued messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CarriedState {
public:
    struct Object {
        unsigned short id;
        unsigned short classId;
    };

    void Take(unsigned short id, const unsigned char* entry, unsigned size);
    // The bytes carried for the id; empty before its first update.
    const std::vector<unsigned char>& Get(unsigned short id) const;
    void Clear() { m_entries.clear(); }

    // The hash over the objects a host holds, in ascending id order.
    std::uint64_t Hash(const std::vector<Object>& objects) const;
    // The same over a host's object slots (the taken ones: their index is
    // the id), with the count of objects hashed when asked.
    template <class Slot, std::size_t N>
    std::uint64_t HashSlots(const Slot (&slots)[N], unsigned* count) const
    {
        std::vector<Object> held;
        for (std::size_t id = 0; id < N; ++id)
            if (slots[id].object)
                held.push_back({static_cast<unsigned short>(id), slots[id].classId});
        if (count)
            *count = static_cast<unsigned>(held.size());
        return Hash(held);
    }

private:
    std::vector<std::vector<unsigned char>> m_entries;
};
