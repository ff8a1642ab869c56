#include "sound/qlr_xsoundsetref.h"

#include "files/qlr_xml.h"
#include "sound/qlr_xsoundshader.h"

namespace qlr {

XSoundSetRef::XSoundSetRef(const XSoundSetRef& other)
    : m_pShader(other.m_pShader), m_pElement(other.m_pElement), m_ShaderName(other.m_ShaderName)
{
    if (m_pShader)
        m_pShader->AddRef();
}

XSoundSetRef& XSoundSetRef::operator=(const XSoundSetRef& other)
{
    if (this == &other)
        return *this;
    if (other.m_pShader)
        other.m_pShader->AddRef();
    ReleaseRef(m_pShader);
    m_pShader = other.m_pShader;
    m_pElement = other.m_pElement;
    m_ShaderName = other.m_ShaderName;
    return *this;
}

void XSoundSetRef::SetShader(CStr name, XSoundShader* shader)
{
    m_ShaderName = name.cstr();
    if (shader != m_pShader)
        ReleaseRef(m_pShader);
    else if (shader)
        shader->Release(); // the caller's reference: one is held already
    m_pShader = shader;
}

void XSoundSetRef::Clear()
{
    m_ShaderName = static_cast<const char*>(nullptr);
    ReleaseRef(m_pShader);
}

void XSoundSetRef::SetXMLElement(TiXmlElement* element)
{
    if (element != m_pElement)
        delete m_pElement;
    m_pElement = element;
}

void XSoundSetRef::Unload()
{
    ReleaseRef(m_pShader);
    delete m_pElement;
    m_pElement = nullptr;
}

} // namespace qlr
