#include "common/qlr_variabledef.h"

#include <cstring>

#include "common/qlr_staticbuffer.h"
#include "common/qlr_textequalsinline.h"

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

const char* VariableTypeToString(DataVarType type)
{
    switch (type) {
    case DVT_UNKNOWN: return "Unknown";
    case DVT_FLOAT: return "Float";
    case DVT_VECTOR2: return "Vector2";
    case DVT_VECTOR3: return "Vector3";
    case DVT_VECTOR: return "Vector";
    case DVT_MATRIX: return "Matrix";
    case DVT_COLOR: return "Color";
    case DVT_INT: return "Integer";
    case DVT_TEXTURE: return "Texture";
    case DVT_BOOL: return "Boolean";
    case DVT_STRING: return "String";
    case DVT_FLAGS: return "Flags";
    default: return "";
    }
}

void BaseVariableDef::CopyStatic(BaseVariableDef& target) const
{
    target.m_Type = m_Type;
    target.m_Name = Intern(m_Name);
    target.m_Default = Intern(m_Default);
    target.m_Editor = Intern(m_Editor);
    target.m_EditorParams = Intern(m_EditorParams);
    target.m_Label = Intern(m_Label);
    target.m_pEnums = m_pEnums;
}

bool BaseVariableDef::HasTextsOf(const BaseVariableDef& source) const
{
    return (!source.m_Name || m_Name) && (!source.m_Default || m_Default) && (!source.m_Editor || m_Editor) &&
           (!source.m_EditorParams || m_EditorParams) && (!source.m_Label || m_Label);
}

const ParmEnum* BaseVariableDef::FindEnum(const char* name) const
{
    if (!m_pEnums)
        return nullptr;
    if (!name) {
        for (const ParmEnum* const* e = m_pEnums; *e; ++e)
            if (!(*e)->name)
                return *e;
        return nullptr;
    }
    // Most entries differ from the name in their first letter; those that
    // start alike are short words compared in line up to the first
    // difference.
    const char first = name[0];
    for (const ParmEnum* const* e = m_pEnums; *e; ++e) {
        const char* n = (*e)->name;
        if (n == name)
            return *e;
        if (n && n[0] == first && TextEqualsInLine(n, name))
            return *e;
    }
    return nullptr;
}

bool BaseVariableDef::FindEnumInteger(const char* name, int& value) const
{
    const ParmEnum* e = FindEnum(name);
    if (!e)
        return false;
    value = e->value.i;
    return true;
}

const char* BaseVariableDef::FindEnumInteger(int value) const
{
    if (m_pEnums)
        for (const ParmEnum* const* e = m_pEnums; *e; ++e)
            if ((*e)->value.i == value)
                return (*e)->name;
    return nullptr;
}

bool BaseVariableDef::FindEnumScalar(const char* name, float& value) const
{
    const ParmEnum* e = FindEnum(name);
    if (!e)
        return false;
    value = e->value.f;
    return true;
}

bool BaseVariableDef::FindEnumColor(const char* name, float (&rgba)[4]) const
{
    const ParmEnum* e = FindEnum(name);
    if (!e)
        return false;
    for (int i = 0; i < 4; ++i)
        rgba[i] = e->value.color[i];
    return true;
}

const char* BaseVariableDef::FindEnumScalar(float value) const
{
    if (m_pEnums)
        for (const ParmEnum* const* e = m_pEnums; *e; ++e)
            if ((*e)->value.f == value)
                return (*e)->name;
    return nullptr;
}

} // namespace qlr
