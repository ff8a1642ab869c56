// Stand-in: the player camera's lens as hits dirty it, recorded. The camera
// stands where the game's controlled unit is, or where a test puts it.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "ZeveDed/Impacts/ImpactLens.h"

namespace gamestandins {

class StandInImpactLens : public ImpactLens {
public:
    bool GetCameraPosition(qlr::Vector3& position) const override;
    void AddLensWater(float strength, bool add) override { water.push_back({strength, add}); }
    void AddLensDirt(float strength, bool add) override { dirt.push_back({strength, add}); }

    // Set: the camera stands there whoever is controlled.
    std::optional<qlr::Vector3> camera;
    std::vector<std::pair<float, bool>> water;
    std::vector<std::pair<float, bool>> dirt;
};

} // namespace gamestandins
