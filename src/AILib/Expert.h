// The native part of the script class "Expert": every hook calls the script
// method of the same name on the instance, and the expert keeps the last
// solution it ran (none at creation, none again once it lost control). Its
// record in a save is the script instance's own followed by the four values
// of the last solution; a record of the older layout, which ends with the
// script instance's own, reads back without a last solution. Main thread
// only.
#pragma once

#include "AILib/ExpertBase.h"

namespace qlr {
struct IVariable;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class Variable;
} // namespace qlr

class Expert : public ExpertBase {
public:
    Expert() = default;

    void AnalyzeNeeds(Memory* memory) override;
    void AnalyzeProposals(Memory* memory) override;
    // The script's "RunSolution"(first, second, third); then the solution
    // is the last one.
    void RunSolution(const ExpertSolution& solution) override;
    // The script's "OnControlLost"(); then the last solution is none.
    void OnControlLost() override;

    const ExpertSolution& GetLastSolution() const { return m_last; }

    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void Serialize(qlr::SerializeInputAdapter& in) override;

    // Script native "GetLastSolution"(out int solution[]): false, nothing
    // written, without a last solution; else its first three values go to
    // the array (declared with at least three elements) and true.
    void NativeGetLastSolution(qlr::IVariable** args, qlr::Variable* result);

private:
    ExpertSolution m_last;
};
