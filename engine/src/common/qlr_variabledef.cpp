#include "common/qlr_variabledef.h"

#include "common/qlr_staticbuffer.h"

namespace qlr {

namespace {

const char* Intern(const char* text)
{
    if (!text || !g_pStatic)
        return text;
    const char* pooled = g_pStatic->AddString(text);
    return pooled ? pooled : text;
}

} // namespace

void BaseVariableDef::CopyStatic(BaseVariableDef& target) const
{
    target.m_Type = m_Type;
    target.m_Name = Intern(m_Name);
    target.m_Text1 = Intern(m_Text1);
    target.m_Text2 = Intern(m_Text2);
    target.m_Text3 = Intern(m_Text3);
    target.m_Label = Intern(m_Label);
    target.m_pEnumTable = m_pEnumTable;
}

} // namespace qlr
