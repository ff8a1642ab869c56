#include "ZeveDed/Entities/StandIns/StandInDroneServices.h"

#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

StandInDroneServices::~StandInDroneServices()
{
    Reset();
}

DroneServices::Handle StandInDroneServices::CreateFilter(EntityAI*, int kind)
{
    int* filter = new int(kind);
    liveFilters[filter] = kind;
    ++filtersMade;
    return filter;
}

void StandInDroneServices::FreeFilter(Handle filter)
{
    const auto it = liveFilters.find(filter);
    if (it == liveFilters.end())
        return;
    delete static_cast<int*>(it->first);
    liveFilters.erase(it);
    ++filtersFreed;
}

DroneServices::Handle StandInDroneServices::CreateSensor(EntityAI* ai, float range)
{
    sensors.push_back({ai, range});
    m_sensorStore.push_back(new int(int(sensors.size())));
    return m_sensorStore.back();
}

qlr::Vector3& StandInDroneServices::MotionOf(const EntityAI* ai)
{
    return motion[ai ? ai->GetSerial() : 0];
}

qlr::Vector3 StandInDroneServices::GetMotionDirection(EntityAI* ai)
{
    return MotionOf(ai);
}

void StandInDroneServices::Reset()
{
    for (auto& filter : liveFilters)
        delete static_cast<int*>(filter.first);
    for (int* sensor : m_sensorStore)
        delete sensor;
    m_sensorStore.clear();
    motion.clear();
    controllers.clear();
    sensors.clear();
    liveFilters.clear();
    filtersMade = filtersFreed = 0;
    autoPilotMessages.clear();
    telemetry.clear();
    postProcess.clear();
    carrierDrops.clear();
}

} // namespace game
