// An arc on the strategic map. It gets its mesh only from CreateArcMesh;
// the arc's radius, width and angles are the mesh's own parameters.
#pragma once

#include "ZeveDed/StrategyMap/StrategyTelemetry.h"

namespace game {

class StrategyArc : public StrategyTelemetry {
public:
    StrategyArc(const qlr::Class* cls, const qlr::EntitySource* source);

    void CreateArcMesh(const char* material);
};

} // namespace game
