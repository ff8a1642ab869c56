#include "world/qlr_worldvisual.h"

#include "resources/qlr_vobject.h"
#include "world/qlr_visibleentity.h"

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

bool WorldVisual::RenderEachInView(TVisibleEntity* entries, uint first, VisibleGroup* group, Pipeline* pipeline)
{
    if (!entries || !group)
        return false;
    bool all = true;
    for (uint i = first; i < group->end; ++i)
        if (entries[i].flags & VISIBLE_VIEW)
            all = Render(entries[i], pipeline) && all;
    return all;
}

} // namespace qlr
