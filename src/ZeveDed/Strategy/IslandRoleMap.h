// An ordered map of the role assignment: (key, value) pairs kept sorted by
// key, whose keys stay unique. A key already present is raised by the next
// value of the run's tie counter (which grows by 0.001 on every use) until
// it is free.
#pragma once

#include <cstddef>
#include <vector>

class IslandRoleMap {
public:
    struct Entry {
        float key;
        int value;
    };

    void Clear() { m_entries.clear(); }
    bool Contains(float key) const;
    // Inserts at the sorted place; the key may be raised through `ties`.
    void Insert(float key, int value, float& ties);
    // Position of the first entry with the value; -1 when none has it.
    int FindValue(int value) const;
    void RemoveFront(size_t count);
    size_t GetCount() const { return m_entries.size(); }
    const Entry& operator[](size_t i) const { return m_entries[i]; }
    // Gives the storage back.
    void Release() { std::vector<Entry>().swap(m_entries); }

private:
    std::vector<Entry> m_entries;
};
