#include "script/qlr_funct.h"

#include "script/qlr_runcode.h"

namespace qlr {

Funct::Funct(uint flags, const char* name) : m_iFlags(flags), m_pName(name) {}

Funct::~Funct()
{
    for (Variable* variable : m_Variables) {
        if (variable && !variable->IsConst())
            variable->Cleanup();
    }
    if (m_pReturn)
        m_pReturn->Cleanup();
    delete m_pRun[0];
    delete m_pRun[1];
}

void Funct::SetCode(const Stat* code, uint size)
{
    m_pCode = code;
    m_iCodeSize = static_cast<ushort>(size);
    delete m_pRun[0];
    delete m_pRun[1];
    m_pRun[0] = m_pRun[1] = nullptr;
}

} // namespace qlr
