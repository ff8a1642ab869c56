// Static entity boxes for the world-trace benchmarks: an entity whose box is
// the one it is given, its class, the world's placement of a crate as a
// static solid entity, and the deterministic numbers the scenes are drawn
// from.
#pragma once

#include "world/qlr_world.h"

namespace benchcrates {

// The next number in [0, 1) of the stream the seed holds.
inline float NextUnit(unsigned& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}

class Crate : public qlr::Entity {
public:
    using Entity::Entity;
    qlr::AAB GetUserBoundBox() override { return box; }
    qlr::AAB box = qlr::AAB(0, 0, 0, 0, 0, 0);
};

class CrateClass : public qlr::EntityClass {
public:
    explicit CrateClass(qlr::ScriptModule* module) : EntityClass(module, "Crate", sizeof(Crate), nullptr) {}
    void Initialize(qlr::Instance* instance, const void* data) const override
    {
        auto* e =
            ::new (static_cast<void*>(instance)) Crate(this, static_cast<const qlr::EntitySource*>(data));
        AfterConstruct(e, static_cast<const qlr::EntitySource*>(data));
    }
    // A crate of that box in the current world, static and solid.
    Crate* Place(const qlr::AAB& box)
    {
        auto* e = static_cast<Crate*>(New(nullptr));
        e->box = box;
        e->SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID | qlr::TFL_STATIC | qlr::TFL_USERBBOX | qlr::TFL_FORCEBBOX);
        e->DirtyFlags(qlr::TFL_RELINK);
        e->Update();
        return e;
    }
};

} // namespace benchcrates
