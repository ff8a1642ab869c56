// The strategic map's coordinate grid entity: it shows a line mesh of the
// major grid lines and owns a second grid entity with the fine lines between
// them. The grid is only drawn; deleting the major grid deletes the fine one.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/NonInteractiveEntity.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"
#include "ZeveDed/Entities/TrackingLink.h"

namespace strategymap {
class StrategyGridMesh;
}

namespace game {

class StrategyGrid : public NonInteractiveEntity, public ReferenceAnchor {
public:
    static constexpr const char* MajorMaterial = "gui/strategic/gridline";
    static constexpr const char* FineMaterial = "gui/strategic/gridlinefine";
    // Cells of the map each way, and the fine lines' division of a cell.
    static constexpr std::int32_t Cells = 11;
    static constexpr std::int32_t FineSubdivision = 10;
    // The strategic map's extent.
    static constexpr float MapSize = 64000.0f;

    // Visible and active, not solid; the event mask 8; no mesh and no fine
    // grid yet. The source may be null.
    StrategyGrid(const qlr::Class* cls, const qlr::EntitySource* source);
    ~StrategyGrid() override;

    // The major grid over width x height, and the fine grid as a second
    // entity of the class "StrategyGrid" in the current world (none when
    // the scripts make no such entity).
    void Setup(float width, float height);
    // Shows a new grid mesh of that material with n + 4 lines across and
    // m + 4 along, sized to reach two cells past each edge of the extent.
    void BuildGrid(const char* material, float width, float height, std::int32_t n, std::int32_t m,
                   std::int32_t subdivision);

    // Lets the mesh go and deletes the fine grid.
    void CleanUp() override;
    void OnDelete() override;

    strategymap::StrategyGridMesh* GetMesh() const { return m_mesh; }
    StrategyGrid* GetFineGrid() const { return m_fineGrid.Get(); }

private:
    void ReleaseMesh();

    strategymap::StrategyGridMesh* m_mesh = nullptr;
    TrackingRef<StrategyGrid> m_fineGrid;
};

} // namespace game
