#include "ZeveDed/Session/IslandAnalysisEvaluation.h"

#include "ZeveDed/Session/IslandImportanceTable.h"

void IslandAnalysisEvaluation::RefillIslandImportance(IslandImportanceTable& table,
                                                      const std::vector<IslandModel*>& islands,
                                                      const std::vector<VHPlayer*>& players)
{
    m_analysis.Analyse(islands, players);
    if (table.GetCount() != islands.size())
        table.Build(islands.size(), players);
    for (const IslandAnalysis::Record& source : m_analysis.GetRecords()) {
        IslandImportanceTable::Record* record = table.GetRecord(source.island);
        if (!record)
            continue;
        record->island = std::uint32_t(source.island);
        record->importance = source.lostCount;
        record->bestType = source.role;
        record->detailA = source.lostProduction;
        record->detailB = source.lostResources;
        record->valueC = source.enemyDistance;
        record->changePriority = source.changePriority;
        record->stockpileCandidate = source.bestStockpile;
        // The table's entries follow the game's players after the neutral
        // one; an island without gains has them all at 0.
        record->players.resize(players.size() > 1 ? players.size() - 1 : 0);
        for (size_t p = 0; p < record->players.size(); ++p) {
            IslandImportanceTable::PlayerEntry& entry = record->players[p];
            entry = IslandImportanceTable::PlayerEntry();
            entry.player = players[p + 1];
        }
        for (const IslandAnalysis::PlayerGain& gain : source.gains) {
            if (gain.player < 1 || size_t(gain.player) > record->players.size())
                continue;
            IslandImportanceTable::PlayerEntry& entry = record->players[size_t(gain.player) - 1];
            entry.a = gain.production;
            entry.b = gain.resources;
            entry.capImportance = std::uint32_t(gain.count);
        }
    }
}
