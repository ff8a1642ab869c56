// Where units are spawned: a point with a default unit style, a spawn layer
// and a formation box in which further units line up, row after row, on
// slots spaced by the box's diagonal plus 32. A spawn point lists itself in
// the session while the world plays; once complexly disabled it never
// spawns again.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/NullObject.h"
#include "ZeveDed/Entities/SpawnLayerLink.h"

namespace qlr {
class Instance;
}

namespace game {

class SpawnPoint : public NullObject {
public:
    static constexpr int NoStyle = -1;
    static constexpr int SpawnTypes = 4;

    SpawnPoint(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;
    // Drops the visual object and leaves the session's list.
    void OnDelete() override;
    // Only clears the enabled flag: the entity stays as it is.
    void DisableComplex() override;
    int GetSpawnLayer() override { return m_spawnLayer.GetSpawnLayer(); }
    bool IsSpawnLayerActive() override { return m_spawnLayer.IsInCurrentSpawnLayer(); }

    // ---- script natives: the spawned unit, or none (disabled, refused)
    GameEntity* SpawnUnit(qlr::Instance* player, int style);
    GameEntity* SpawnUnitAt(qlr::Instance* player, int style, const qlr::Vector3& position);
    GameEntity* SpawnDefault(qlr::Instance* player);
    int GetDefaultStyle() { return m_style; }

    // Spawns at the next formation slot; the slots only grow.
    GameEntity* SpawnInFormation(qlr::Instance* player, int style);
    // The world position of formation slot index, on the ground or 32
    // above it; halfExtents receives the spawn type's box.
    qlr::Vector3 GetFormationPosition(int index, qlr::Vector3& halfExtents);

    bool IsEnabled() const { return m_enabled != 0; }
    int GetSpawnType() const { return m_spawnType; }
    int GetFormationWidth() const { return m_formationWidth; }
    int GetFormationDepth() const { return m_formationDepth; }
    int GetFormationCounter() const { return int(m_formationCounter); }
    int GetSpawnFlags() const { return m_flags; }

private:
    void ReadSpawnPointKeys(const qlr::EntitySource* source);
    // The height of the world's first terrain below the point; 0 without
    // one or off it.
    float GroundHeight(const qlr::Vector3& at) const;

    SpawnLayerLink m_spawnLayer;
    int m_style = NoStyle;
    int m_flags = 0;
    int m_spawnType = 0;
    int m_formationWidth = 3;
    int m_formationDepth = 3;
    std::uint32_t m_formationCounter = 0;
    std::uint8_t m_enabled = 1;
    bool m_listed = false;
};

} // namespace game
