// The session's world trace: a point trace of a world's terrains and solid
// entities along a line, which never meets the tracing entity and, with its
// parts switched off, neither the entities attached below it nor the entity
// it hangs from as cargo (and what hangs below that). As a ground trace,
// water planes and water entities are not ground: the session answers the
// water level apart. As an aim trace, the water, bones and ragdolls block
// too, and the aim item's entity is passed over as well.
#pragma once

#include "ZeveDed/Entities/InteractiveSession.h"
#include "world/qlr_brush.h"

namespace qlr {
class BaseWorld;
class Entity;
}

namespace game {
class GameEntity;
}

class SessionGroundTrace : public qlr::MTrace {
public:
    // The world's terrains, its static and moving solid entities and their
    // bodies, as a point trace.
    static constexpr unsigned GroundFlags = qlr::TRACE_WORLD | qlr::TRACE_ENTS | qlr::TRACE_POINT;
    // What the crosshair meets: the ground's and, besides, bones, the
    // water and ragdolls.
    static constexpr unsigned AimFlags =
        GroundFlags | qlr::TRACE_BONES | qlr::TRACE_WATER | qlr::TRACE_RAGDOLLS;

    SessionGroundTrace(game::GameEntity* self, bool partsOff, unsigned traceFlags = GroundFlags);

    bool Filter(qlr::Entity* candidate) override;

    // Traces the world from `from` to `to`: true with the hit's fraction of
    // the line, its point, its surface kind (the top byte of the surface
    // word) and whether a terrain was hit; false when nothing was hit or
    // without a world (the hit record is then left as it was).
    static bool Run(qlr::BaseWorld* world, const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity* self,
                    bool partsOff, game::InteractiveSession::GroundHit& hit);
    // Traces the world for the aim from `from` to `to`, passing over the
    // tracing entity and `item` (may be null): true with the hit's point and
    // the game entity hit (null for the world itself and the water);
    // false when nothing was hit or without a world (the record is then
    // left as it was).
    static bool RunAim(qlr::BaseWorld* world, const qlr::Vector3& from, const qlr::Vector3& to,
                       game::GameEntity* self, qlr::Entity* item, game::InteractiveSession::AimHit& hit);

private:
    // Whether the candidate is `root` or hangs below it.
    static bool IsAttachedTo(const qlr::Entity* candidate, const qlr::Entity* root);

    qlr::Entity* m_self = nullptr;
    qlr::Entity* m_carrier = nullptr;
    bool m_partsOff = false;
};
