#include "ZeveDed/Shell/PreloadInfo.h"

#include "core/qlr_logseam.h"
#include "models/qlr_animation.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobjectresource.h"

PreloadInfo::~PreloadInfo()
{
    ReleaseObject();
}

void PreloadInfo::ReleaseObject()
{
    if (!m_object)
        return;
    m_object->Release();
    m_object = nullptr;
}

void PreloadInfo::LoadInto(const std::string& name, qlr::VObjectResource*& slot, bool deferred, const char* failure)
{
    if (slot || name.empty() || !qlr::g_pResources)
        return;
    slot = qlr::g_pResources->GetVObject(qlr::CStr(name.c_str()), deferred ? 0u : qlr::VOBJ_ASYNC);
    if (!slot)
        qlr::LogSeamF(3, failure, name.c_str());
}

void PreloadInfo::PreloadName(const std::string& name)
{
    if (name.empty() || !qlr::g_pResources)
        return;
    if (qlr::VObjectResource* object = qlr::g_pResources->GetVObject(qlr::CStr(name.c_str()), qlr::VOBJ_ASYNC))
        object->Release();
}

void PreloadInfo::PreloadInto(const std::string& name, const qlr::VObjectResource* slot)
{
    if (!slot)
        PreloadName(name);
}

qlr::VObjectResource* PreloadInfo::HandOut(const std::string& name, qlr::VObjectResource* slot)
{
    if (slot) {
        slot->AddRef();
        return slot;
    }
    if (name.empty() || !qlr::g_pResources)
        return nullptr;
    return qlr::g_pResources->GetVObject(qlr::CStr(name.c_str()), 0);
}

void PreloadInfo::Load(bool deferred)
{
    LoadInto(m_name, m_object, deferred, "!!! PreloadInfo Object failed: \"%s\"");
}

void PreloadInfo::Preload() const
{
    PreloadInto(m_name, m_object);
}

qlr::VObjectResource* PreloadInfo::GetObject()
{
    return HandOut(m_name, m_object);
}

qlr::Animation* PreloadInfo::GetAnimation()
{
    qlr::VObjectResource* object = GetObject();
    qlr::Animation* animation = qlr::Animation::SafeCast(object);
    if (!animation && object)
        object->Release();
    return animation;
}
