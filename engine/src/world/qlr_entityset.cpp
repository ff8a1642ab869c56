#include "world/qlr_entityset.h"

#include "world/qlr_entity.h"

namespace qlr {

EntitySet::Entry EntitySet::EntryOf(Entity* entity)
{
    return Entry{HandleSerial::IssueOrder(entity->GetSerial()), entity};
}

bool EntitySet::Insert(Entity* entity)
{
    return entity && m_Entries.Insert(EntryOf(entity));
}

bool EntitySet::Remove(Entity* entity)
{
    return entity && m_Entries.Remove(EntryOf(entity));
}

int EntitySet::Find(Entity* entity) const
{
    return entity ? m_Entries.Find(EntryOf(entity)) : -1;
}

uint EntitySet::LowerBound(std::uint64_t order) const
{
    uint lo = 0;
    uint hi = m_Entries.Count();
    while (lo < hi) {
        const uint mid = lo + (hi - lo) / 2;
        if (m_Entries[mid].order < order)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace qlr
