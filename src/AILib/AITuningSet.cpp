#include "AILib/AITuningSet.h"

AITuningSet::AITuningSet()
{
    m_default = Intern(AITuningRecord());
}

AITuningSet::~AITuningSet()
{
    for (const AITuningRecord* record : m_records)
        delete record;
}

const AITuningRecord* AITuningSet::Intern(const AITuningRecord& profile)
{
    auto found = m_records.find(profile);
    if (found != m_records.end())
        return *found;
    AITuningRecord* copy = new AITuningRecord(profile);
    if (!copy)
        return nullptr;
    m_records.insert(copy);
    return copy;
}
