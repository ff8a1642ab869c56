#include "ZeveDed/Entities/NonInteractiveEntity.h"

#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"

namespace game {

void NonInteractiveEntity::SetModel(const char* name)
{
    if (!name || !*name || !qlr::g_pResources)
        return;
    qlr::VObjectResource* resource = qlr::g_pResources->GetVObject(qlr::CStr(name), 0);
    qlr::VObject* model = qlr::VObject::SafeCast(resource);
    if (model)
        SetObject(model, nullptr);
    // The instance keeps a reference of its own.
    if (resource)
        resource->Release();
}

void NonInteractiveEntity::ReleaseOwnedVisual(qlr::VObject* object)
{
    if (!object)
        return;
    if (m_visualObject == object)
        m_visualObject = nullptr;
    if (GetVObject() == object)
        SetObject(nullptr, nullptr);
    object->Release();
}

} // namespace game
