#include "script/qlr_funct.h"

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
}

} // namespace qlr
