#include "sound/qlr_soundshaderparser.h"

#include "sound/qlr_soundshadercollection.h"

namespace qlr {

bool SoundShaderParser::IncludeAllowed(const char* name)
{
    if (!EParser::IncludeAllowed(name))
        return false;
    // The module being read is the one that holds the include.
    if (m_pCollection && m_iModule >= 0 && m_iModule < GetNumModules())
        m_pCollection->AddInclude(CStr(GetModule(m_iModule)->name), CStr(name));
    return true;
}

} // namespace qlr
