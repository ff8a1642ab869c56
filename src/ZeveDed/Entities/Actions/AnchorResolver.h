// How a save's reader vouches for the objects that action targets and
// plan references point at: a stored reference only says where an object of some kind was, so an
// action keeps the target only when the reader that made the object turns
// it into the entity's reference anchor. A reader that does not know
// (does not implement this face) gives the actions no targets.
#pragma once

#include "AILib/UnitAI/ActionPlanResolver.h"
#include "core/qlr_serialize.h"

namespace game {

class ReferenceAnchor;

class AnchorResolver : public virtual ActionPlanResolver {
public:
    virtual ~AnchorResolver() = default;
    // The anchor of the object the reference of this tag resolved to; null
    // when the object is not an entity this reader made.
    virtual ReferenceAnchor* ResolveAnchor(void* object, qlr::uint tag) = 0;
    // A reader that makes no plans vouches for none.
    ActionPlan* ResolveActionPlan(void*) override { return nullptr; }
};

} // namespace game
