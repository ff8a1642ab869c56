// What the Rizir's frame effects ask of the game's parts: particle effects
// (the ground dust and water spray), the engine flames with their heat
// haze, the ground traces under it, the action camera's water spray, the
// wreck pieces it throws off, the weapons that lock on it, and the owner's
// aircraft-view switch. Effects are known by handles (0:
// none). The real parts implement it; Get answers the one chosen for the
// process.
#pragma once

#include <cstdint>

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace game {

class GameEntity;

class RizirEffectServices {
public:
    // A ground trace: the fraction of the line travelled (1: nothing hit),
    // the hit position, the surface word (top byte the surface kind, the
    // lower 24 bits its flags) and the water level the trace reports.
    struct GroundTrace {
        float fraction = 1.0f;
        qlr::Vector3 position = qlr::Vector3(0.0f, 0.0f, 0.0f);
        std::uint32_t surface = 0;
        bool hasWaterLevel = false;
        float waterLevel = 0.0f;
    };

    virtual ~RizirEffectServices() = default;
    // The services in use: those the session installed, else those the
    // game's set-up chose.
    static RizirEffectServices& Get();
    // The session's own over the chosen ones; null takes them back.
    static void Install(RizirEffectServices* services);
    // The game's set-up (ChooseGameParts).
    static void Choose(RizirEffectServices* services);

    // A particle entity at the point with the angles (elevation, heading,
    // roll) playing the particle row; its stop (deleted at once when now,
    // else left to die out), its move to a point with its instance updated.
    virtual std::uint32_t StartParticle(GameEntity* owner, int particle, const qlr::Vector3& at,
                                        const qlr::Vector3& angles) = 0;
    virtual void StopParticle(std::uint32_t effect, bool now) = 0;
    virtual void MoveParticle(std::uint32_t effect, const qlr::Vector3& at) = 0;

    // A flame: a child of the unit at the attachment point, turned by the
    // angles (elevation, heading, roll), of the entity style; a heat haze
    // of that size and material; visibility of either; the haze carried
    // along with its flame at an intensity; the deletion of either.
    virtual std::uint32_t CreateFlame(GameEntity* unit, int attachment, const qlr::Vector3& angles, int style) = 0;
    virtual std::uint32_t CreateHeatHaze(GameEntity* unit, float size, const char* material) = 0;
    virtual void SetEffectVisible(std::uint32_t effect, bool on) = 0;
    virtual void CarryHaze(std::uint32_t haze, std::uint32_t flame, float intensity) = 0;
    virtual void DeleteEffect(std::uint32_t effect) = 0;

    // The world trace from a to b with the unit tracing (false: nothing
    // hit; the trace's fraction is then 1).
    virtual bool TraceGround(const qlr::Vector3& a, const qlr::Vector3& b, GameEntity* self, unsigned flags,
                             GroundTrace& hit) = 0;
    // The controlled camera's water spray (false without a camera).
    virtual bool SetWaterSpray(float value) = 0;
    // The model transform of a bone of the unit (false without it).
    virtual bool GetBoneTransform(GameEntity* unit, const char* bone, qlr::Matrix43& transform) = 0;

    // A wreck piece of the unit's wreck-piece style at the world matrix,
    // living that long, launched from the offset with the velocity.
    virtual void SpawnWreckPiece(GameEntity* unit, const qlr::Matrix43& world, float lifetime,
                                 const qlr::Vector3& offset, const qlr::Vector3& velocity) = 0;

    // The lock range of the locker's weapon row (0: none) with that row;
    // the locker is told a decoy flew.
    virtual float GetLockRange(GameEntity* locker, const void*& row) = 0;
    virtual void NotifyDecoy(GameEntity* locker) = 0;

    // The owner player's switch for the aircraft view (0 or 1), keyed by
    // the owner's serial (UnitOwner::GetOwnerSerial; 0: a unit without an
    // owner player).
    virtual bool GetViewSwitch(unsigned owner) = 0;
    virtual void SetViewSwitch(unsigned owner, bool on) = 0;
};

} // namespace game
