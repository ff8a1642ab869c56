#include "world/qlr_worldvisual.h"

#include "resources/qlr_vobject.h"

namespace qlr {

namespace {

// The face of the objects that have none of their own.
class NeutralVisual final : public WorldVisual {};

NeutralVisual g_Neutral;

} // namespace

WorldVisual* WorldVisual::Of(VObject* object)
{
    if (!object)
        return nullptr;
    WorldVisual* own = dynamic_cast<WorldVisual*>(object);
    return own ? own : &g_Neutral;
}

const WorldVisual* WorldVisual::Of(const VObject* object)
{
    return Of(const_cast<VObject*>(object));
}

int WorldVisual::UpdateAnim(Entity*, VObjectInstance*, float, uint, AnimMovement* movement)
{
    if (movement)
        movement->Clear();
    return 1;
}

} // namespace qlr
