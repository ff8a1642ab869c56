#include "script/qlr_runcode.h"

#include "qlr_runtranslator.h"
#include "script/qlr_funct.h"

namespace qlr {

RunCode* RunCode::Make(Funct* function, bool checked)
{
    if (!function || !function->GetCode())
        return nullptr;
    RunTranslator translator(function, checked);
    return translator.Translate();
}

uint RunCode::s_iGeneration = 1;

RunCode::~RunCode()
{
    ++s_iGeneration;
    for (RunCall* call : m_Calls)
        delete call;
    for (RunBlock* blocks : m_Blocks)
        delete[] blocks;
    MemoryManager::Free(m_pOps);
}

RunOp* RunCode::StartingAt(uint offset) const
{
    if (offset % CODE_WORD || offset / CODE_WORD >= m_Start.Count())
        return nullptr;
    const uint entry = m_Start[offset / CODE_WORD];
    return entry ? &m_pOps[entry - 1] : nullptr;
}

RunOp* RunCode::Running(uint offset) const
{
    if (offset % CODE_WORD || offset / CODE_WORD >= m_Run.Count())
        return nullptr;
    const uint entry = m_Run[offset / CODE_WORD];
    return entry ? &m_pOps[entry - 1] : nullptr;
}

void RunCode::Bind(const void* const* handlers, const void* check)
{
    for (uint i = 0; i < m_iNumOps; ++i) {
        RunOp& op = m_pOps[i];
        op.handler = m_bChecked && op.weight ? check : handlers[op.kind];
    }
    m_bBound = true;
}

} // namespace qlr
