#include "AILib/ExpertSet.h"

#include <algorithm>

#include "AILib/ExpertBase.h"
#include "AILib/ExpertResolver.h"
#include "AILib/Memory.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptclass.h"


ExpertSet::ExpertSet(qlr::ScriptModule* module) : m_memory(std::make_unique<Memory>(module, &m_experts)) {}

ExpertSet::~ExpertSet()
{
    DeleteExperts();
    m_memory.reset();
}

void ExpertSet::DeleteExperts()
{
    m_controlling = nullptr;
    std::vector<ExpertBase*> experts;
    experts.swap(m_experts);
    for (ExpertBase* expert : experts)
        expert->Delete();
}

bool ExpertSet::AddExpert(ExpertBase* expert)
{
    if (!expert || std::find(m_experts.begin(), m_experts.end(), expert) != m_experts.end())
        return false;
    m_experts.push_back(expert);
    return true;
}

void ExpertSet::Update(float worldTime)
{
    const float passed = worldTime - m_lastRun;
    if (passed > 0.0f && passed < kPeriod)
        return;
    m_lastRun = worldTime;
    RunCycle();
}

void ExpertSet::RunCycle()
{
    // A hook may write to the memory: the list is walked as it stood.
    const std::vector<ExpertBase*> experts(m_experts);
    for (ExpertBase* expert : experts)
        expert->AnalyzeNeeds(m_memory.get());
    for (ExpertBase* expert : experts)
        expert->AnalyzeProposals(m_memory.get());
    const MemoryEntry* best = m_memory->GetBestSolution();
    if (!best)
        return;
    ExpertBase* winner = best->expert;
    const ExpertSolution solution = best->record;
    if (m_controlling && m_controlling != winner)
        m_controlling->OnControlLost();
    m_controlling = winner;
    winner->RunSolution(solution);
}

void ExpertSet::Write(qlr::SerializeOutputAdapter& out) const
{
    m_memory->Write(out);
    out.WriteFloat(m_lastRun);
    out.WriteUInt32(static_cast<qlr::uint>(m_experts.size()));
    for (ExpertBase* expert : m_experts) {
        const qlr::Class* cls = expert->GetClass();
        out.BeginObject(Memory::kExpertTag, cls ? cls->GetName() : nullptr, static_cast<const qlr::Instance*>(expert));
        expert->Serialize(out);
        out.EndObject();
        out.WriteReference(Memory::kExpertTag, static_cast<const qlr::Instance*>(expert));
    }
    out.WriteReference(Memory::kExpertTag, static_cast<const qlr::Instance*>(m_controlling));
}

bool ExpertSet::Read(qlr::SerializeInputAdapter& in, ExpertResolver& resolver)
{
    const auto resolve = [&in, &resolver](qlr::uint reference) -> ExpertBase* {
        void* object = reference && !in.HasReadError() ? in.ResolveReference(reference, Memory::kExpertTag) : nullptr;
        return object ? resolver.ResolveExpert(object) : nullptr;
    };
    if (!m_memory->Read(in, resolver))
        return false;
    m_lastRun = in.ReadFloat();
    DeleteExperts();
    const qlr::uint count = in.ReadUInt32();
    for (qlr::uint i = 0; i < count && !in.HasReadError(); ++i) {
        const qlr::uint reference = in.ReadPointer();
        ExpertBase* expert = resolve(reference);
        if (!AddExpert(expert) && reference)
            qlr::LogSeamF(4, "Expert set: a reference to no expert of the save is passed over");
    }
    m_memory->DropForeignEntries();
    const qlr::uint controlling = in.ReadPointer();
    ExpertBase* expert = resolve(controlling);
    m_controlling = std::find(m_experts.begin(), m_experts.end(), expert) != m_experts.end() ? expert : nullptr;
    return !in.HasReadError();
}
