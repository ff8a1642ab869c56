// Stand-in: the advisor panel keeps its lists and final lines as text.
#pragma once

#include <string>
#include <vector>

#include "ZeveDed/Shell/StrategicAdvisorPanel.h"

namespace gamestandins {

class StandInStrategicAdvisorPanel : public StrategicAdvisorPanel {
public:
    void BeginList(List list) override { m_lists[list].clear(); }
    void AddLine(List list, const char* text) override { m_lists[list].emplace_back(text ? text : ""); }
    void SetMilitaryFinalSolution(const char* text) override { m_militaryFinal = text ? text : ""; }
    void SetEmpireFinalSolution(const char* text) override { m_empireFinal = text ? text : ""; }
    void SetBestTarget(int target) override { m_bestTarget = target; }
    void SetAvoidCarrier(bool avoid) override { m_avoidCarrier = avoid; }

    std::vector<std::string> m_lists[4];
    std::string m_militaryFinal, m_empireFinal;
    int m_bestTarget = -1;
    bool m_avoidCarrier = false;
};

} // namespace gamestandins
