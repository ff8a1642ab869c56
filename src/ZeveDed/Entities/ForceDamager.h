// A damaging force entity of the world file over the force ancestor: built from its
// source, linked to its parent as every entity is, and active each frame.
#pragma once

#include "ZeveDed/Entities/StandIns/StandInEntities.h"

namespace game {

class ForceDamager : public ForceAncestor {
public:
    ForceDamager(const qlr::Class* cls, const qlr::EntitySource* source) : ForceAncestor(cls, source)
    {
        InitFromSource(source);
    }

    // The ancestor's initialisation, then the active flag.
    void InitFromSource(const qlr::EntitySource* source) override
    {
        ForceAncestor::InitFromSource(source);
        SetFlags(qlr::TFL_ACTIVE);
    }
};

} // namespace game
