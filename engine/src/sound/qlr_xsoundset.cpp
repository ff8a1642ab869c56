#include "sound/qlr_xsoundset.h"

#include "files/qlr_xml.h"
#include "sound/qlr_isoundsystem.h"
#include "sound/qlr_xsoundsetdef.h"
#include "sound/qlr_xsoundshader.h"

namespace qlr {

XSoundset::XSoundset(ISoundSystem* owner, const XSoundsetDef* def) : m_pOwner(owner), m_pDef(def) {}

XSoundset::~XSoundset()
{
    Unload();
    if (m_pOwner)
        m_pOwner->RemoveSoundset(this);
}

bool XSoundset::Init()
{
    Unload();
    const uint count = m_pDef ? m_pDef->GetNumDefs() : 0;
    if (!m_Refs.SetCapacity(count))
        return false;
    for (uint i = 0; i < count; ++i)
        m_Refs.Insert(XSoundSetRef());
    return true;
}

void XSoundset::Unload()
{
    for (XSoundSetRef& ref : m_Refs)
        ref.Unload();
    m_Refs.SetCapacity(0);
}

XSoundSetRef* XSoundset::GetSound(CStr id)
{
    const int index = GetIDIndex(id);
    return index >= 0 ? GetSound(static_cast<uint>(index)) : nullptr;
}

const XSoundSetRef* XSoundset::GetSound(CStr id) const
{
    return const_cast<XSoundset*>(this)->GetSound(id);
}

XSoundSetRef* XSoundset::GetSound(uint index)
{
    return index < m_Refs.Count() && m_Refs[index].IsSet() ? &m_Refs[index] : nullptr;
}

const XSoundSetRef* XSoundset::GetSound(uint index) const
{
    return const_cast<XSoundset*>(this)->GetSound(index);
}

int XSoundset::GetIDIndex(CStr id) const
{
    return m_pDef ? m_pDef->GetIndex(id) : -1;
}

void XSoundset::SetSound(uint index, CStr shaderName, XSoundShader* shader)
{
    if (index < m_Refs.Count())
        m_Refs[index].SetShader(shaderName, shader);
    else
        ReleaseRef(shader);
}

void XSoundset::RemoveSound(uint index)
{
    if (index < m_Refs.Count())
        m_Refs[index].Clear();
}

bool XSoundset::Load(const TiXmlElement* root)
{
    if (m_Refs.Count() != (m_pDef ? m_pDef->GetNumDefs() : 0))
        Init();
    for (const TiXmlElement* e = root->FirstChildElement("sound"); e; e = e->NextSiblingElement("sound")) {
        const int index = GetIDIndex(e->Attribute("id", static_cast<const char*>(nullptr)));
        if (index < 0)
            continue;
        CStr shaderName = e->Attribute("shader", static_cast<const char*>(nullptr));
        if (shaderName.IsEmpty())
            continue;
        XSoundShader* shader = m_pOwner ? m_pOwner->GetShader(shaderName, 0) : nullptr;
        XSoundSetRef& ref = m_Refs[static_cast<uint>(index)];
        ref.SetShader(shaderName, shader);
        if (const TiXmlElement* attached = e->FirstChildElement())
            ref.SetXMLElement(static_cast<TiXmlElement*>(attached->Clone()));
        else
            ref.SetXMLElement(nullptr);
    }
    return true;
}

bool XSoundset::Save()
{
    TiXmlDocument document(GetName().cstr());
    auto* root = new TiXmlElement("soundset");
    root->SetAttribute("version", "1.0");
    root->SetAttribute("name", GetName().cstr());
    root->SetAttribute("def", m_pDef ? m_pDef->GetName().cstr() : "");
    document.LinkEndChild(root);
    for (uint i = 0; i < m_Refs.Count(); ++i) {
        const XSoundSetRef& ref = m_Refs[i];
        // A sound whose shader was missing keeps its name, so an editor's
        // round trip loses nothing.
        if (ref.GetShaderName().IsEmpty())
            continue;
        auto* sound = new TiXmlElement("sound");
        sound->SetAttribute("id", m_pDef->GetDefs()[i].id);
        sound->SetAttribute("shader", ref.GetShaderName().cstr());
        if (ref.GetXMLElement())
            sound->LinkEndChild(ref.GetXMLElement()->Clone());
        root->LinkEndChild(sound);
    }
    return document.SaveFile();
}

} // namespace qlr
