#include "ZeveDed/AI/AIThreatMapSetUp.h"

#include <memory>

#include "AILib/AIManager.h"
#include "AILib/Player.h"
#include "AILib/Pathfinding/ThreatMap.h"
#include "AILib/Pathfinding/ThreatMapSet.h"
#include "core/qlr_logseam.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"

int AIThreatMapSetUp::Build(tideai::AIManager& manager, const qlr::BaseWorld& world,
                            const std::vector<const Player*>& sides)
{
    const qlr::Terrain* terrain = world.GetTerrainsCount() ? world.GetTerrain(0) : nullptr;
    if (!terrain)
        return 0;
    qlr::AAB box = terrain->GetBoundingBox();
    box.min.x -= kMargin;
    box.min.y -= kMargin;
    box.max.x += kMargin;
    box.max.y += kMargin;
    int made = 0;
    for (const Player* side : sides) {
        if (!side || manager.GetThreatMap(side))
            continue;
        ThreatMapSet* set = manager.AddThreatMap(side);
        // The map knows its side by the id of the side's set.
        auto map = std::make_unique<ThreatMap>(box, kCellSize, side->GetSideId(), &manager);
        const int columns = map->GetColumns();
        const int rows = map->GetRows();
        set->AddMap(std::move(map));
        ++made;
        qlr::LogSeamF(0, "AI threat maps: side \"%s\" has a map of %d x %d cells of %g", side->GetName(), columns,
                      rows, static_cast<double>(kCellSize));
    }
    return made;
}
