// The native part of the script class "ExpertBase": an expert of a
// player's strategic AI whose hooks do nothing. Scripts derive their
// experts from it or from Expert, whose hooks call the script. Its record
// in a save is the script instance's own. Main thread only.
#pragma once

#include "AILib/ExpertSolution.h"
#include "script/qlr_instance.h"

class Memory;

class ExpertBase : public qlr::Instance {
public:
    ExpertBase() = default;

    virtual void AnalyzeNeeds(Memory* memory);
    virtual void AnalyzeProposals(Memory* memory);
    virtual void RunSolution(const ExpertSolution& solution);
    virtual void OnControlLost();
};
