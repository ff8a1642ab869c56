// The native entity classes not built yet that derive from a class of the
// strategic map: each has its parent chain and a native size of its own
// where the real class adds data. Written by scripts/gen_bridge.py from its table; do not edit.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/IslandFace.h"
#include "ZeveDed/StrategyMap/StrategyTelemetry.h"

namespace game {

class StrategyLink : public StrategyTelemetry {
public:
    StrategyLink(const qlr::Class* cls, const qlr::EntitySource* source) : StrategyTelemetry(cls, source) {}
    // The line on the strategic map between two linked islands: shown
    // while both islands are on the map and the map's zoom lets islands be
    // selected; its drawing and colours come with the strategy layer.
    void SetIslands(IslandFace* a, IslandFace* b)
    {
        m_islandA = a;
        m_islandB = b;
    }
    IslandFace* GetIslandA() const { return m_islandA; }
    IslandFace* GetIslandB() const { return m_islandB; }
    // The island at the other end; null for an island the link does not join.
    IslandFace* GetOther(const IslandFace* island) const
    {
        if (island && island == m_islandA)
            return m_islandB;
        if (island && island == m_islandB)
            return m_islandA;
        return nullptr;
    }
    // Shown when forced or when both islands are on the map; never while
    // hidden. The entity's visibility changes only when that answer does.
    void UpdateVisibility(bool force, bool hide)
    {
        const bool onMap = m_islandA && m_islandB && m_islandA->IsEnabledOnMap() && m_islandB->IsEnabledOnMap();
        const bool show = !hide && (force || onMap);
        if (show == m_shown)
            return;
        SetVisible(show);
        m_shown = show;
    }
    bool IsShown() const { return m_shown; }

private:
    IslandFace* m_islandA = nullptr;
    IslandFace* m_islandB = nullptr;
    // The visibility last applied; a new link is hidden.
    bool m_shown = false;
};

} // namespace game
