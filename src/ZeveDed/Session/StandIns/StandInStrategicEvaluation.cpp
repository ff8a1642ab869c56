#include "ZeveDed/Session/StandIns/StandInStrategicEvaluation.h"

#include "ZeveDed/Session/IslandImportanceTable.h"

void StandInStrategicEvaluation::RefillIslandImportance(IslandImportanceTable& table,
                                                        const std::vector<IslandModel*>& islands,
                                                        const std::vector<VHPlayer*>& players)
{
    table.Build(islands.size(), players);
    ++m_refills;
}
