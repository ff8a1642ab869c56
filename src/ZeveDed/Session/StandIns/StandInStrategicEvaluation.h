// Stand-in for the strategy layer's evaluation: a refill makes the table
// afresh, one new record per island (island = index, importance 0, no best
// type, no stockpile candidate, every value 0) with an entry for each
// player after the neutral one, and counts itself. It rates nothing: the
// evaluation's rules are the strategy layer's.
#pragma once

#include "ZeveDed/Session/StrategicEvaluation.h"

class StandInStrategicEvaluation : public StrategicEvaluation {
public:
    void RefillIslandImportance(IslandImportanceTable& table, const std::vector<IslandModel*>& islands,
                                const std::vector<VHPlayer*>& players) override;
    unsigned GetRefillCount() const { return m_refills; }

private:
    unsigned m_refills = 0;
};
