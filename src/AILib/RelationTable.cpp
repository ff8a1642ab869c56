#include "AILib/RelationTable.h"

#include "AILib/Object.h"

namespace tideai {

AIRelation& RelationTable::GetRecord(const Object* observer, const Object* target)
{
    std::unique_ptr<AIRelation>& record = m_records[observer->GetSerial()][target->GetSerial()];
    if (!record)
        record = std::make_unique<AIRelation>();
    return *record;
}

const AIRelation* RelationTable::FindRecord(const Object* observer, const Object* target) const
{
    const auto inner = m_records.find(observer->GetSerial());
    if (inner == m_records.end())
        return nullptr;
    const auto record = inner->second.find(target->GetSerial());
    return record == inner->second.end() ? nullptr : record->second.get();
}

float RelationTable::Refresh(Object* observer, Object* target)
{
    AIRelation& record = GetRecord(observer, target);
    record.Refresh(observer, target);
    return record.GetVisibility();
}

float RelationTable::GetVisibility(Object* observer, Object* target)
{
    if (!observer || !target)
        return 0.0f;
    if (observer == target)
        return 1.0f;
    if (!observer->IsAlive() || !target->IsAlive())
        return 0.0f;
    return Refresh(observer, target);
}

bool RelationTable::CanSee(Object* observer, Object* target, bool allowDeadTarget)
{
    if (!observer || !target || observer->IsStatic() || target->IsStatic())
        return false;
    if (observer == target)
        return true;
    if (!observer->IsAlive() || (!target->IsAlive() && !allowDeadTarget))
        return false;
    return Refresh(observer, target) >= kSeen;
}

void RelationTable::ForgetObject(const Object* object)
{
    const std::uint32_t serial = object->GetSerial();
    m_records.erase(serial);
    for (auto& [observer, targets] : m_records)
        targets.erase(serial);
}

} // namespace tideai
