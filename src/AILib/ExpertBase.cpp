#include "AILib/ExpertBase.h"

void ExpertBase::AnalyzeNeeds(Memory*) {}

void ExpertBase::AnalyzeProposals(Memory*) {}

void ExpertBase::RunSolution(const ExpertSolution&) {}

void ExpertBase::OnControlLost() {}
