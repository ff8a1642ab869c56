#include "ZeveDed/Entities/StandIns/StandInDroneServices.h"

#include "AILib/RangeSensor.h"
#include "AILib/SensorTable.h"
#include "AILib/TypeSensorQuery.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Shell/UIManager.h"
#include "math/qlr_vector.h"

namespace game {

void StandInDroneServices::SetHUDTelemetry(GameEntity* drone, float warningHeight, float heading, float height)
{
    telemetry.push_back({drone, warningHeight, heading, height});
    // The panel shows the second readout in metres (world units / 32); its
    // reference is taken as it comes, so it is given in metres too.
    if (UIManager* ui = GetUIManager())
        ui->SetHudMotion(qlr::Vector3(heading, 0.0f, 0.0f), 0.0f, height, warningHeight * 0.03125f, 0.0f, 0.0f);
}

StandInDroneServices::~StandInDroneServices()
{
    // At the process's end no AI object is left to borrow a filter.
    for (auto& filter : liveFilters)
        delete static_cast<tideai::TypeSensorQuery*>(filter.first);
}

namespace {

// The drone's search in the AI object's table; null for none.
tideai::RangeSensor* SensorOf(EntityAI* ai)
{
    return ai ? dynamic_cast<tideai::RangeSensor*>(ai->GetSensorTable().Find(StandInDroneServices::kSensorKey))
              : nullptr;
}

} // namespace

DroneServices::Handle StandInDroneServices::CreateFilter(EntityAI* ai, int kind)
{
    auto* filter = new tideai::TypeSensorQuery(kind);
    liveFilters[filter] = kind;
    m_filterOwners[filter] = ai ? ai->GetSerial() : 0u;
    ++filtersMade;
    return filter;
}

void StandInDroneServices::FreeFilter(Handle filter)
{
    const auto it = liveFilters.find(filter);
    if (it == liveFilters.end())
        return;
    auto* query = static_cast<tideai::TypeSensorQuery*>(it->first);
    // A search that borrowed it searches no more.
    if (tideai::RangeSensor* sensor = SensorOf(EntityAI::FindBySerial(m_filterOwners[filter])))
        if (sensor->GetQuery() == query)
            sensor->SetQuery(nullptr);
    delete query;
    m_filterOwners.erase(filter);
    liveFilters.erase(it);
    ++filtersFreed;
}

DroneServices::Handle StandInDroneServices::CreateSensor(EntityAI* ai, float range)
{
    sensors.push_back({ai, range});
    if (!ai)
        return nullptr;
    // The filter made for the AI object last.
    tideai::UnitSensorQuery* query = nullptr;
    for (const auto& [handle, owner] : m_filterOwners)
        if (owner == ai->GetSerial())
            query = static_cast<tideai::TypeSensorQuery*>(handle);
    if (tideai::RangeSensor* kept = SensorOf(ai)) {
        kept->SetRange(range);
        kept->SetQuery(query);
        return kept;
    }
    auto sensor = std::make_unique<tideai::RangeSensor>(ai->GetAgentObject(), range, query, true);
    tideai::RangeSensor* made = sensor.get();
    return ai->GetSensorTable().Add(kSensorKey, std::move(sensor)) ? made : nullptr;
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
    while (!liveFilters.empty())
        FreeFilter(liveFilters.begin()->first);
    motion.clear();
    controllers.clear();
    sensors.clear();
    liveFilters.clear();
    m_filterOwners.clear();
    filtersMade = filtersFreed = 0;
    autoPilotMessages.clear();
    telemetry.clear();
    postProcess.clear();
    carrierDrops.clear();
}

} // namespace game
