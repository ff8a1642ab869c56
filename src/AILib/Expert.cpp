#include "AILib/Expert.h"

#include "AILib/AIScriptMethod.h"
#include "AILib/Memory.h"
#include "core/qlr_serialize.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvariable.h"

void Expert::AnalyzeNeeds(Memory* memory)
{
    static AIScriptMethod method("AnalyzeNeeds");
    method.Call(this, memory);
}

void Expert::AnalyzeProposals(Memory* memory)
{
    static AIScriptMethod method("AnalyzeProposals");
    method.Call(this, memory);
}

void Expert::RunSolution(const ExpertSolution& solution)
{
    static AIScriptMethod method("RunSolution");
    method.Call(this, solution.first, solution.second, solution.third);
    m_last = solution;
}

void Expert::OnControlLost()
{
    static AIScriptMethod method("OnControlLost");
    method.Call(this);
    m_last.first = -1;
}

void Expert::Serialize(qlr::SerializeOutputAdapter& out)
{
    ExpertBase::Serialize(out);
    out.WriteInt32(m_last.first);
    out.WriteInt32(m_last.second);
    out.WriteInt32(m_last.third);
    out.WriteInt32(m_last.priority);
}

void Expert::Serialize(qlr::SerializeInputAdapter& in)
{
    ExpertBase::Serialize(in);
    ExpertSolution last;
    last.first = in.ReadInt32();
    last.second = in.ReadInt32();
    last.third = in.ReadInt32();
    last.priority = in.ReadInt32();
    if (!in.HasReadError())
        m_last = last;
}

void Expert::NativeGetLastSolution(qlr::IVariable** args, qlr::Variable* result)
{
    const qlr::Variable* declared = qlr::scriptlib::ParmDef(0);
    const unsigned size = declared && declared->IsPtr() ? declared->ArraySize() : 0u;
    auto* elements = args && args[0] ? static_cast<int*>(args[0]->p) : nullptr;
    const bool found = m_last.IsSet() && elements && size >= 3;
    if (found) {
        elements[0] = m_last.first;
        elements[1] = m_last.second;
        elements[2] = m_last.third;
    }
    if (result)
        result->value.SetInt(found ? 1 : 0);
}
