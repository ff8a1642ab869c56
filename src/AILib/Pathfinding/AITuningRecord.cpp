#include "AILib/Pathfinding/AITuningRecord.h"

namespace {

// -1, 0 or 1 as a comes before, with or after b.
template <typename T>
int CompareTuningField(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

bool AITuningRecord::InternBefore(const AITuningRecord& a, const AITuningRecord& b)
{
    const int fields[] = {
        CompareTuningField(a.movementKind, b.movementKind),
        CompareTuningField(a.thirdWord, b.thirdWord),
        CompareTuningField(a.radius, b.radius),
        CompareTuningField(a.verticalExtent, b.verticalExtent),
        CompareTuningField(a.value4, b.value4),
        CompareTuningField(a.searchRadius, b.searchRadius),
        CompareTuningField(a.heightLimit, b.heightLimit),
        CompareTuningField(a.flightHeight, b.flightHeight),
        CompareTuningField(a.value9, b.value9),
        CompareTuningField(a.value10, b.value10),
    };
    for (int order : fields)
        if (order != 0)
            return order < 0;
    for (int bit = 0; bit < 5; ++bit) {
        const int flagA = (a.profileFlags >> bit) & 1;
        const int flagB = (b.profileFlags >> bit) & 1;
        if (flagA != flagB)
            return flagA < flagB;
    }
    return static_cast<std::uint32_t>(a.agentId) < static_cast<std::uint32_t>(b.agentId);
}

AITuningRecord AITuningRecord::ForTemplateAgent(int agentType, float navalHeightLimit)
{
    AITuningRecord profile;
    switch (agentType) {
    case 2:
        profile.agentId = 0;
        profile.movementKind = kGround;
        profile.thirdWord = 1;
        profile.radius = 32.0f;
        profile.arrivalScale = 16.0f;
        profile.value4 = 8.0f;
        profile.searchRadius = 320.0f;
        profile.searchValue = 64.0f;
        profile.value10 = 1.0f;
        profile.SetFlag(kFlag3, true);
        profile.SetFlag(kTurnsOnArcs, false);
        profile.SetFlag(kPassesMarkedCells, false);
        break;
    case 3:
        profile.agentId = 1;
        profile.movementKind = kGround;
        profile.radius = 116.0f;
        profile.arrivalScale = 64.0f;
        profile.value4 = 160.0f;
        profile.searchRadius = 480.0f;
        profile.searchValue = 96.0f;
        profile.SetFlag(kFlag2, true);
        profile.SetFlag(kPassesMarkedCells, true);
        profile.SetFlag(kFlag0, false);
        profile.SetFlag(kTurnsOnArcs, false);
        break;
    case 5:
        profile.agentId = -1;
        profile.movementKind = kNaval;
        profile.searchRadius = 32000.0f;
        profile.heightLimit = navalHeightLimit;
        profile.SetFlag(kTurnsOnArcs, true);
        profile.SetFlag(kPassesMarkedCells, true);
        break;
    default:
        break;
    }
    return profile;
}
