// A beam its weapon keeps alive: spawned once, its ends moved with SetBeam,
// fired with AddShot, redrawn with AdvanceStream and hidden with Stop. The
// beam stops at what it meets unless its row's tracer set-up traces
// through, and never reaches past its weapon's range. Firing traces along
// the beam, hands the first hit to the hit processing and passes through
// water, registering the surface on the way (ten traces at most). It has
// no frame event of its own and never deletes itself; its user does.
#pragma once

#include <array>
#include <cstdint>

#include "ZeveDed/Entities/Projectiles/Projectile.h"

namespace qlr {
class MeshObject;
}

namespace game {

class ProjectileLaser : public Projectile {
public:
    // Bits of the laser's flags.
    static constexpr std::uint8_t STOPPED = 0x1;
    static constexpr std::uint8_t STOP_AT_HIT = 0x2;
    // The beam's own trace: flags, layer and fourth word.
    static constexpr qlr::uint BEAM_TRACE_FLAGS = 112;
    static constexpr qlr::uint TRACE_LAYER = 2;
    static constexpr qlr::uint TRACE_VALUE = 512;
    // The firing traces' flags; bit 0x100 (stop at the water surface) is
    // cleared once the beam has met water.
    static constexpr qlr::uint FIRE_TRACE_FLAGS = 1394;
    static constexpr int MAX_TRACES = 10;
    // The surface kind of water.
    static constexpr int WATER_SURFACE = 5;
    // The kind whose hits parts ignore.
    static constexpr int IGNORE_PARTS_KIND = 8;

    ProjectileLaser(const qlr::Class* cls, const qlr::EntitySource* source);
    ~ProjectileLaser() override;

    // The spawn routine of the class object of cls: an instance with owner,
    // weapon and target (checked once), launched, its beam set from the
    // record's origin to its end point.
    static Projectile* SpawnStream(qlr::Class* cls, GameEntity* owner, GameEntity* weapon, GameEntity* target,
                                   const LaunchRecord& launch, const ProjectileImpactInfo* info);

    // ---- the projectile's operations
    // Takes the record and the impact record, traces through obstacles
    // when the tracer set-up says so, makes the beam mesh its visual
    // object, shows and activates the entity.
    void Launch(const LaunchRecord& launch, const ProjectileImpactInfo* info) override;
    // Redraws the beam facing the world's camera 0; holder and amount are
    // not used.
    void AdvanceStream(GameEntity* holder, float amount) override;
    // Shows the beam and fires it with the owner; the record is not used.
    void AddShot(const LaunchRecord& launch) override;
    // Traces the beam in the game's world and clips it to the hit (when it
    // stops at hits) and to the weapon's range.
    void SetBeam(const qlr::Vector3& start, const qlr::Vector3& end) override;
    // Hides the beam; answers true.
    bool Stop() override;
    bool IsContinuous() override { return true; }
    // True while the beam shows.
    bool IsActive() override;

    // ---- the game entity's operations
    bool HasEditableData() override { return false; }
    void CleanUp() override;
    // The game entity's set-up runs later, on the game's deferred calls.
    void InitFromSource(const qlr::EntitySource* source) override;

    // ---- what it holds
    const qlr::Vector3& GetStart() const { return m_start; }
    const qlr::Vector3& GetEnd() const { return m_end; }
    const qlr::Vector3& GetDir() const { return m_dir; }
    float GetMaxLength() const { return m_maxLength; }
    float GetLength() const { return m_length; }
    std::uint8_t GetLaserFlags() const { return m_laserFlags; }
    bool StopsAtHit() const { return (m_laserFlags & STOP_AT_HIT) != 0; }
    // The beam mesh shown, null without one.
    qlr::MeshObject* GetMesh() const;
    // The vertex positions of the last redraw.
    const std::array<qlr::Vector3, 8>& GetVertices() const { return m_vertices; }
    // The traces the last firing made.
    int GetLastTraceCount() const { return m_lastTraces; }

private:
    // The firing along the beam for the owner.
    void Fire(GameEntity* owner);

    qlr::Vector3 m_start = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_end = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_dir = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float m_maxLength = 0.0f;
    float m_length = 0.0f;
    std::uint8_t m_laserFlags = STOP_AT_HIT;
    std::array<qlr::Vector3, 8> m_vertices{};
    int m_lastTraces = 0;
};

} // namespace game
