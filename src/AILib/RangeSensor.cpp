#include "AILib/RangeSensor.h"

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/UnitSensorQuery.h"

namespace tideai {

RangeSensor::RangeSensor(Object* owner, float range, std::unique_ptr<UnitSensorQuery> query, bool threeD)
    : AISensor(owner), m_range(range), m_owned(std::move(query)), m_query(m_owned.get()), m_threeD(threeD)
{
}

RangeSensor::RangeSensor(Object* owner, float range, UnitSensorQuery* borrowed, bool threeD)
    : AISensor(owner), m_range(range), m_query(borrowed), m_threeD(threeD)
{
}

RangeSensor::~RangeSensor() = default;

void RangeSensor::SetQuery(UnitSensorQuery* borrowed)
{
    m_owned.reset();
    m_query = borrowed;
}

bool RangeSensor::Collect(std::vector<Object*>& objects)
{
    Candidates().clear();
    Object* owner = GetOwner();
    const AIManager* manager = AIManager::GetInstance();
    const float range = GetRange();
    if (!owner || !m_query || !manager || !(range > 0.0f))
        return false;
    qlr::Vector3 centre;
    owner->GetPositionLocked(centre);
    const float rangeSq = range * range;
    m_query->Reset();
    for (const std::vector<Object*>* list : {&manager->GetDynamicObjects(), &manager->GetStaticObjects()})
        for (Object* other : *list) {
            if (!other || other == owner || !other->IsAlive())
                continue;
            qlr::Vector3 at;
            other->GetPositionLocked(at);
            const float dx = at.x - centre.x;
            const float dy = at.y - centre.y;
            const float dz = m_threeD ? at.z - centre.z : 0.0f;
            if (dx * dx + dy * dy + dz * dz > rangeSq)
                continue;
            if (m_query->Accept(other))
                m_query->Collect(other);
        }
    for (Object* found : m_query->GetResults()) {
        objects.push_back(found);
        Candidates().push_back(found);
    }
    return true;
}

} // namespace tideai
