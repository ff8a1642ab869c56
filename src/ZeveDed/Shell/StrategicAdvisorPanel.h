// The strategic advisor panel of the enemy information screen as the game
// object's scripts fill it: four lists of lines (each begun afresh, then
// added to) and the panel's final lines. The UI manager owns it.
#pragma once

class StrategicAdvisorPanel {
public:
    enum List { MilitarySolutions, MilitaryNeeds, EmpireSolutions, EmpireNeeds };

    virtual ~StrategicAdvisorPanel() = default;
    virtual void BeginList(List list) = 0;
    virtual void AddLine(List list, const char* text) = 0;
    virtual void SetMilitaryFinalSolution(const char* text) = 0;
    virtual void SetEmpireFinalSolution(const char* text) = 0;
    virtual void SetBestTarget(int target) = 0;
    virtual void SetAvoidCarrier(bool avoid) = 0;
};
