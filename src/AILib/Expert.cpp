#include "AILib/Expert.h"

#include "AILib/AIScriptMethod.h"
#include "common/qlr_stream.h"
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

namespace {

// Whether the stream stands at the end of the current block's content (the
// blocks within it passed over): the table of contents gives each block's
// place and size.
bool AtBlockEnd(qlr::SerializeInputAdapter& in)
{
    const auto& toc = in.GetTOC();
    const int index = in.GetCurrentObject();
    const qlr::uint n = toc.Count();
    if (index < 0 || static_cast<qlr::uint>(index) >= n || !in.GetStream())
        return false;
    qlr::uint c = static_cast<qlr::uint>(index);
    auto position = static_cast<qlr::uint>(in.GetStream()->GetCurrentPosition());
    while (c < n - 1 && position > toc[c + 1].offset) {
        ++c;
        position += toc[c].size;
        while (c < n - 1 && position >= toc[c + 1].offset + toc[c + 1].size)
            ++c;
    }
    const auto& item = toc[static_cast<qlr::uint>(index)];
    return position == item.offset + item.size;
}

} // namespace

void Expert::Serialize(qlr::SerializeInputAdapter& in)
{
    ExpertBase::Serialize(in);
    // A record written before experts kept their last solution ends with
    // the script's variables: the expert comes back without one.
    if (!in.HasReadError() && AtBlockEnd(in)) {
        m_last = ExpertSolution();
        return;
    }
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
