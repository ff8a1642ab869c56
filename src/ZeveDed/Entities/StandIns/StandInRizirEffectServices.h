// The Rizir's effect services until the particle system, the flame and
// haze visuals, the wreck pieces and the launchers take them: every effect
// made, shown, hidden, stopped or deleted is noted as a line of the log in
// order; the ground under a trace is a flat floor
// (or water) the owner sets; bones, lock ranges and the view switches are
// fields the owner fills.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/RizirEffectServices.h"

namespace game {

class StandInRizirEffectServices : public RizirEffectServices {
public:
    struct WreckPiece {
        GameEntity* unit = nullptr;
        qlr::Matrix43 world = qlr::Matrix43(true);
        float lifetime = 0.0f;
        qlr::Vector3 velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    };

    std::uint32_t StartParticle(GameEntity* owner, int particle, const qlr::Vector3& at,
                                const qlr::Vector3& angles) override;
    void StopParticle(std::uint32_t effect, bool now) override;
    void MoveParticle(std::uint32_t effect, const qlr::Vector3& at) override;
    std::uint32_t CreateFlame(GameEntity* unit, int attachment, const qlr::Vector3& angles, int style) override;
    std::uint32_t CreateHeatHaze(GameEntity* unit, float size, const char* material) override;
    void SetEffectVisible(std::uint32_t effect, bool on) override;
    void CarryHaze(std::uint32_t haze, std::uint32_t flame, float intensity) override;
    void DeleteEffect(std::uint32_t effect) override;
    bool TraceGround(const qlr::Vector3& a, const qlr::Vector3& b, GameEntity* self, unsigned flags,
                     GroundTrace& hit) override;
    bool SetWaterSpray(float value) override;
    bool GetBoneTransform(GameEntity* unit, const char* bone, qlr::Matrix43& transform) override;
    void SpawnWreckPiece(GameEntity* unit, const qlr::Matrix43& world, float lifetime, const qlr::Vector3& offset,
                         const qlr::Vector3& velocity) override;
    float GetLockRange(GameEntity* locker, const void*& row) override;
    void NotifyDecoy(GameEntity* locker) override;
    bool GetViewSwitch(unsigned owner) override { return viewSwitches[owner]; }
    void SetViewSwitch(unsigned owner, bool on) override { viewSwitches[owner] = on; }
    // Back to the state of a new process.
    void Reset() { *this = StandInRizirEffectServices(); }
    // The effects alive now (made and not deleted or stopped at once).
    std::size_t LiveEffects() const { return live.size(); }
    bool IsVisible(std::uint32_t effect) const;
    float HazeIntensity(std::uint32_t haze) const;

    std::vector<std::string> log;
    // The floor a trace hits (and the water over it when water is set).
    float floorHeight = 0.0f;
    std::uint32_t floorSurface = (13u << 24) | 0x80000u;
    bool water = false;
    float waterLevel = 0.0f;
    std::vector<unsigned> traceFlags;
    // The controlled camera and the spray it was last given.
    bool hasCamera = true;
    float waterSpray = -1.0f;
    std::map<std::string, qlr::Matrix43> bones;
    std::vector<WreckPiece> wreckPieces;
    // By the locking entity's serial.
    std::map<unsigned, float> lockRanges;
    std::vector<GameEntity*> decoyed;
    // By the owner's serial.
    std::map<unsigned, bool> viewSwitches;
    unsigned particleMoves = 0;

private:
    struct Effect {
        std::string kind;
        bool visible = true;
        float intensity = 0.0f;
    };
    std::uint32_t Add(const std::string& kind, const std::string& line);
    std::map<std::uint32_t, Effect> live;
    std::uint32_t m_next = 0;
};

} // namespace game
