#include "ZeveDed/Entities/Parts/Component.h"

#include "models/qlr_meshanimatedinstance.h"
#include "physicsapi/qlr_physics.h"

namespace game {

Component::Component(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source)
{
    InitParentFromSource(source);
    SetOwner(this);
}

void Component::InitParentFromSource(const qlr::EntitySource* source)
{
    CPart::InitParentFromSource(source);
    if (!source)
        return;
    SetUpPhysicsFromSource(source);
    // A component that neither animates nor moves is left out of the
    // engine's per-frame passes.
    const qlr::PhysicsController* body = GetPhysics();
    if (qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance()) || (body && const_cast<qlr::PhysicsController*>(body)->IsDynamic()))
        return;
    SetFlags(0x400u);
    ClearFlags(qlr::TFL_ACTIVE);
    Update();
}

} // namespace game
