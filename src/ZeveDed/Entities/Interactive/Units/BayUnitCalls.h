// What a bay asks of the unit it moves, answered by the unit's class: the
// Rizir lifts, folds and holds; the ground vehicles go in and out of the
// water; other units take the interactive entity's defaults (nothing, or
// ready at once).
#pragma once

#include "math/qlr_vector.h"

namespace game {

class HangarBay;
class InteractiveEntity;

class BayUnitCalls {
public:
    // A pose of the unit on a lift: where it is drawn from or to, its
    // angles and heading, the progress and duration of the movement,
    // whether it docks and whether it is lifted.
    struct Pose {
        qlr::Vector3 point = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 angles = qlr::Vector3(0.0f, 0.0f, 0.0f);
        float heading = 0.0f;
        float progress = 0.0f;
        float duration = 0.0f;
        bool docking = false;
        bool lifted = false;
    };

    static void SetCurrentBay(InteractiveEntity* unit, HangarBay* bay);
    static HangarBay* GetCurrentBay(InteractiveEntity* unit);
    static void PrepareForBay(InteractiveEntity* unit);
    static void SetBayPose(InteractiveEntity* unit, const Pose& pose);
    static void SetRestPoint(InteractiveEntity* unit, const qlr::Vector3& point);
    static void FoldForBay(InteractiveEntity* unit);
    static void UnfoldFromBay(InteractiveEntity* unit);
    static void SetBayHold(InteractiveEntity* unit, bool on);
    static bool IsReadyForRelease(InteractiveEntity* unit);
    static bool IsInWater(InteractiveEntity* unit);
    static void SetWaterMode(InteractiveEntity* unit, bool enter, bool splash);
    static void SetAmphibious(InteractiveEntity* unit, bool on);
    static void AnnounceSlot(InteractiveEntity* unit, int message);
    // The items refreshed and the entity updated.
    static void RefreshItems(InteractiveEntity* unit);
};

} // namespace game
