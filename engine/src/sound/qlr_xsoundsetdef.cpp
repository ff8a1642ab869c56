#include "sound/qlr_xsoundsetdef.h"

#include "common/qlr_staticbuffer.h"
#include "files/qlr_xml.h"

namespace qlr {

namespace {

const char* Pooled(const char* text)
{
    return text && g_pStatic ? g_pStatic->AddString(text) : nullptr;
}

} // namespace

bool XSoundsetDef::Def::operator<(const Def& other) const
{
    return qlr::strcmp(id, other.id) < 0;
}

bool XSoundsetDef::Def::operator==(const Def& other) const
{
    return qlr::strcmp(id, other.id) == 0;
}

XSoundsetDef::XSoundsetDef(const char* name) : m_pName(Pooled(name)) {}

int XSoundsetDef::GetIndex(CStr id) const
{
    if (!id.cstr())
        return -1;
    Def key;
    key.id = id.cstr();
    return m_Defs.Find(key);
}

bool XSoundsetDef::AddDef(const char* id, const char* description)
{
    if (!id)
        return false;
    Def def;
    def.id = id;
    def.description = description;
    if (m_Defs.Find(def) >= 0)
        return false;
    def.id = Pooled(id);
    def.description = Pooled(description);
    return def.id && m_Defs.Insert(def);
}

bool XSoundsetDef::Load(const TiXmlElement* element)
{
    const TiXmlElement* sounds[MAX_SOUNDS];
    uint count = 0;
    for (const TiXmlElement* e = element->FirstChildElement("sound"); e && count < MAX_SOUNDS;
         e = e->NextSiblingElement("sound"))
        sounds[count++] = e;
    m_Defs.SetCapacity(m_Defs.Count() + count > m_Defs.Capacity() ? m_Defs.Count() + count : m_Defs.Capacity());
    for (uint i = 0; i < count; ++i) {
        CStr id = sounds[i]->Attribute("id", static_cast<const char*>(nullptr));
        if (id.IsEmpty())
            continue;
        const char* description = nullptr;
        const TiXmlNode* first = sounds[i]->FirstChild();
        if (first && first->Type() == TiXmlNode::XMLNODE_COMMENT)
            description = first->Value();
        AddDef(id.cstr(), description);
    }
    return count > 0;
}

} // namespace qlr
