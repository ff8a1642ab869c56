#include "ZeveDed/Entities/Interactive/UnitSensorTable.h"

#include <chrono>

#include "ZeveDed/Entities/FightTally.h"

namespace game {

bool UnitSensorTable::Collect(std::vector<Object*>& candidates)
{
    const auto start = std::chrono::steady_clock::now();
    const bool ran = tideai::SensorTable::Collect(candidates);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    FightTally::Current().AddSensingPass(took.count());
    return ran;
}

} // namespace game
