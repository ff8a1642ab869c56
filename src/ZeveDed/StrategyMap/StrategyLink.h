// The line on the strategic map between two linked islands. It shows while
// both islands are connected to their side's stockpile, on the map, and at
// least one belongs to the controlled side (or when forced), and never
// while the zoom lets no island be selected; grey between two sides, the
// owner's first colour within one. Its ends lie on the islands' circles,
// moved out of the circles' gaps unless the map is zoomed in close.
#pragma once

#include "ZeveDed/StrategyMap/StrategyTelemetry.h"

class IslandModel;
class IslandOwner;

namespace game {

class StrategyLink : public StrategyTelemetry {
public:
    static constexpr const char* MaterialName = "gui/strategic/islandlink";
    // The colour of a link between the islands of two sides.
    static constexpr std::uint32_t Grey = 0xFF7F7F7Fu;
    // Past this zoom ratio the islands count as size 1 and the ends stay in
    // the gaps.
    static constexpr float NearRatio = 67.0f;

    StrategyLink(const qlr::Class* cls, const qlr::EntitySource* source);

    void CreateMeshes() override;
    void SetIslands(::IslandModel* a, ::IslandModel* b);
    ::IslandModel* GetIslandA() const { return m_islandA; }
    ::IslandModel* GetIslandB() const { return m_islandB; }
    // The island at the other end; null for an island the link does not join.
    ::IslandModel* GetOther(const ::IslandModel* island) const;
    bool BothOwnedBy(const ::IslandOwner* owner) const;
    void UpdateVisibility(bool force, bool hide);
    void UpdateGeometry(bool force, bool hide);

    bool IsShown() const { return m_shown; }
    bool IsSameOwner() const { return m_sameOwner; }
    bool IsOwned() const { return m_owned; }

private:
    ::IslandModel* m_islandA = nullptr;
    ::IslandModel* m_islandB = nullptr;
    bool m_sameOwner = false;
    bool m_bothConnected = false;
    bool m_owned = false;
    bool m_shown = false;
};

} // namespace game
