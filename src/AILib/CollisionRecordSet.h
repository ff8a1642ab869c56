// The collision monitor's members: the records it checks, in the order
// they joined, and whether one of them moved since the monitor last went
// through them all. The records belong to their objects.
#pragma once

#include <cstddef>
#include <vector>

namespace tideai {

struct CollisionRecord;

class CollisionRecordSet {
public:
    CollisionRecordSet() = default;
    CollisionRecordSet(const CollisionRecordSet&) = delete;
    CollisionRecordSet& operator=(const CollisionRecordSet&) = delete;
    // The records still held forget the set.
    ~CollisionRecordSet();

    // Appended unless present; the record's owner becomes this set.
    void Add(CollisionRecord* record);
    // Taken out; its owner is cleared when it was this set. The index it
    // had, or -1 when it was not here.
    int Remove(CollisionRecord* record);
    bool Contains(const CollisionRecord* record) const;

    std::size_t Count() const { return m_records.size(); }
    CollisionRecord* At(std::size_t index) const { return m_records[index]; }

    bool IsDirty() const { return m_dirty; }
    void SetDirty(bool dirty) { m_dirty = dirty; }

private:
    std::vector<CollisionRecord*> m_records;
    bool m_dirty = false;
};

} // namespace tideai
