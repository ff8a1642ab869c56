// The strategic evaluation over the island network analysis: each refill
// runs the analysis on the game's islands and players and writes its
// records into the island importance table (importance = lost count, the
// details = lost production and resource income, the third value = the
// enemy distance, the best type = the role), from which the game's natives
// answer and which the game saves.
#pragma once

#include "ZeveDed/Session/StrategicEvaluation.h"
#include "ZeveDed/Strategy/IslandAnalysis.h"

class IslandAnalysisEvaluation : public StrategicEvaluation {
public:
    void RefillIslandImportance(IslandImportanceTable& table, const std::vector<IslandModel*>& islands,
                                const std::vector<VHPlayer*>& players) override;
    const IslandAnalysis& GetAnalysis() const { return m_analysis; }

private:
    IslandAnalysis m_analysis;
};
