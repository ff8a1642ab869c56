#include "ZeveDed/Shell/PreloadInfo.h"

#include "core/qlr_logseam.h"
#include "models/qlr_animation.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobjectresource.h"

PreloadInfo::~PreloadInfo()
{
    if (m_object)
        m_object->Release();
}

void PreloadInfo::Load(bool deferred)
{
    if (m_object || m_name.empty() || !qlr::g_pResources)
        return;
    m_object = qlr::g_pResources->GetVObject(qlr::CStr(m_name.c_str()), deferred ? 0u : qlr::VOBJ_ASYNC);
    if (!m_object)
        qlr::LogSeamF(3, "!!! PreloadInfo Object failed: \"%s\"", m_name.c_str());
}

qlr::VObjectResource* PreloadInfo::GetObject()
{
    if (m_object) {
        m_object->AddRef();
        return m_object;
    }
    if (m_name.empty() || !qlr::g_pResources)
        return nullptr;
    return qlr::g_pResources->GetVObject(qlr::CStr(m_name.c_str()), 0);
}

qlr::Animation* PreloadInfo::GetAnimation()
{
    qlr::VObjectResource* object = GetObject();
    qlr::Animation* animation = qlr::Animation::SafeCast(object);
    if (!animation && object)
        object->Release();
    return animation;
}
