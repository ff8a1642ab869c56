// The blackboard of a player's experts: needs (something that should be
// done) and solutions (something an expert offers to do), each with a
// priority, an instance of the AI script module's class "Memory" whose
// natives the experts call. Both lists sort by priority, highest first, a
// newer entry ahead of older ones of the same priority; an expert has at
// most one solution. Only experts of the memory's own set may write to it,
// so that no entry outlives its expert. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "AILib/AIScriptInstance.h"
#include "AILib/MemoryEntry.h"

namespace qlr {
struct IVariable;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class ScriptModule;
class Variable;
} // namespace qlr

class ExpertResolver;

class Memory : public AIScriptInstance {
public:
    // Bound to the module's class "Memory" when it has one. experts: the
    // owning set's list, which outlives the memory (null: any expert).
    Memory(qlr::ScriptModule* module, const std::vector<ExpertBase*>* experts);
    ~Memory() override;
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // False when the expert is none or not one of the set.
    bool WriteNeed(ExpertBase* expert, const ExpertSolution& need);
    // The expert's earlier solution goes first.
    bool WriteSolution(ExpertBase* expert, const ExpertSolution& solution);
    // A negative type removes every need of the expert.
    void RemoveNeedsByExpert(const ExpertBase* expert, int type);
    void RemoveSolutionByExpert(const ExpertBase* expert);
    // Every entry of an expert outside the set goes (a save's entries name
    // experts before the set holds them).
    void DropForeignEntries();
    // The first entry of the solutions; null when there is none.
    const MemoryEntry* GetBestSolution() const;

    const std::vector<MemoryEntry>& GetNeeds() const { return m_needs; }
    const std::vector<MemoryEntry>& GetSolutions() const { return m_solutions; }

    // Both lists, needs first: the count, then each entry's key, its
    // expert's reference (tag "EXPT") and the four values of its record.
    void Write(qlr::SerializeOutputAdapter& out) const;
    // Replaces both lists with what Write wrote; an entry whose expert the
    // save does not hold, or that repeats an entry's key and priority, is
    // passed over; the experts are answered by the resolver. False when
    // the stream fails.
    bool Read(qlr::SerializeInputAdapter& in, ExpertResolver& resolver);

    // The memory that instance is; null for any other (a script's own
    // "new Memory" is none: the natives bound through this do nothing on
    // it).
    static Memory* FromInstance(const qlr::Instance* instance);

    // Script natives, bound so that they run only on a memory.
    bool NativeWriteNeed(qlr::Instance* expert, int type, int first, int second, int priority);
    bool NativeWriteSolution(qlr::Instance* expert, int first, int second, int third, int priority);
    // (expert, out int needs[], out int count) and (type, out int needs[],
    // out int count): four elements to a need, as many needs as the
    // declared array holds.
    void NativeGetNeedsByExpert(qlr::IVariable** args, qlr::Variable* result);
    void NativeGetNeedsByType(qlr::IVariable** args, qlr::Variable* result);
    void NativeRemoveNeedsByExpert(qlr::Instance* expert, int type);
    void NativeRemoveSolutionByExpert(qlr::Instance* expert);

    static constexpr std::uint32_t kExpertTag = 0x45585054u; // "EXPT"

private:
    bool Accepts(const ExpertBase* expert) const;
    void Insert(std::vector<MemoryEntry>& list, ExpertBase* expert, const ExpertSolution& record);
    void CopyNeeds(qlr::IVariable** args, qlr::Variable* result, bool byExpert);
    static bool ReadList(qlr::SerializeInputAdapter& in, ExpertResolver& resolver, std::vector<MemoryEntry>& list,
                         std::uint64_t& sequence);

    const std::vector<ExpertBase*>* m_experts;
    std::vector<MemoryEntry> m_needs;
    std::vector<MemoryEntry> m_solutions;
    std::uint64_t m_sequence = 0;
};
