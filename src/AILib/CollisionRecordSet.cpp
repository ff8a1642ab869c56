#include "AILib/CollisionRecordSet.h"

#include <algorithm>

#include "AILib/CollisionRecord.h"

namespace tideai {

CollisionRecordSet::~CollisionRecordSet()
{
    for (CollisionRecord* record : m_records)
        if (record->owner == this)
            record->owner = nullptr;
}

void CollisionRecordSet::Add(CollisionRecord* record)
{
    if (!Contains(record))
        m_records.push_back(record);
    record->owner = this;
}

int CollisionRecordSet::Remove(CollisionRecord* record)
{
    if (record->owner == this)
        record->owner = nullptr;
    const auto it = std::find(m_records.begin(), m_records.end(), record);
    if (it == m_records.end())
        return -1;
    const int index = static_cast<int>(it - m_records.begin());
    m_records.erase(it);
    return index;
}

bool CollisionRecordSet::Contains(const CollisionRecord* record) const
{
    return std::find(m_records.begin(), m_records.end(), record) != m_records.end();
}

} // namespace tideai
