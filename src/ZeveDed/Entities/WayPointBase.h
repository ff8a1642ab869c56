// The base of the points the AI reads from a world (way points, key points,
// route points, the island AI's entities): a map point on a spawn layer.
#pragma once

#include "ZeveDed/Entities/NullObject.h"
#include "ZeveDed/Entities/SpawnLayerLink.h"

namespace game {

class WayPointBase : public NullObject {
public:
    WayPointBase(const qlr::Class* cls, const qlr::EntitySource* source);

    void InitFromSource(const qlr::EntitySource* source) override;
    // Keeps the visual object: these points have none.
    void OnDelete() override {}
    int GetSpawnLayer() override { return m_spawnLayer.GetSpawnLayer(); }
    bool IsSpawnLayerActive() override { return m_spawnLayer.IsInCurrentSpawnLayer(); }

protected:
    SpawnLayerLink m_spawnLayer;
};

} // namespace game
