#include "ZeveDed/StrategyMap/DisplayUtilities.h"

#include <cmath>

#include "datalib/generated/TemplateRecords.h"

namespace strategymap {

std::uint32_t SegmentCount(float length, float segmentLength)
{
    // nearbyint rounds in the default mode: to nearest, halves to even.
    const float count = std::nearbyint(length / segmentLength);
    if (!(count >= 1.0f))
        return 1;
    if (count >= 360.0f)
        return 360;
    return std::uint32_t(count);
}

const char* UnitIconName(const CItemTemplate* item)
{
    const CItemSortTemplate* sort = item ? item->EntitySortRef : nullptr;
    switch (sort ? sort->ID : -1) {
    case EntitySortRizir:
        return "set:vhgui_quellar image:IconRizir";
    case EntitySortRoridu:
        return "set:vhgui_quellar image:IconRoridu";
    case EntitySortCarrier:
        return "set:vhgui_quellar image:IconCarrier";
    default:
        return "";
    }
}

int UnitKindIndex(int unitKind)
{
    return unitKind == 3 ? 1 : unitKind == 4 ? 2 : 0;
}

} // namespace strategymap
