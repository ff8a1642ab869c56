// The members of visual-object instances that reach the entity's world.
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace qlr {

void VObjectInstance::SetRenderView(Entity* entity, uint view, uint size)
{
    m_iRenderView = static_cast<uchar>(view);
    if (BaseWorld* world = entity ? entity->GetWorld() : nullptr)
        world->SetCameraRenderTarget(view, size);
}

} // namespace qlr
