#include "ZeveDed/Shell/PreloadComponent.h"

#include "resources/qlr_vobjectresource.h"

PreloadComponent::~PreloadComponent()
{
    if (m_altObject)
        m_altObject->Release();
}

void PreloadComponent::Load(bool deferred)
{
    PreloadInfo::Load(deferred);
    LoadInto(m_altName, m_altObject, deferred, "!!! PreloadComponent Alt Object failed: \"%s\"");
}

void PreloadComponent::PreloadAlt() const
{
    PreloadInto(m_altName, m_altObject);
}

qlr::VObjectResource* PreloadComponent::GetAltObject()
{
    return HandOut(m_altName, m_altObject);
}
