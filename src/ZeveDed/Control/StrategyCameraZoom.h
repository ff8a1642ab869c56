// The strategic map's zoom as the strategy camera answers it: the zoom
// ratio is the camera's height over the map's base height, a column is
// the camera's current blended value of it, and a point projects through
// the camera's view. Whoever owns the camera
// chooses it for the map (strategymap::MapZoom::Choose) while it lives.
#pragma once

#include "ZeveDed/StrategyMap/MapZoom.h"

namespace game {

class StrategyCamera;

class StrategyCameraZoom : public strategymap::MapZoom {
public:
    explicit StrategyCameraZoom(const StrategyCamera& camera) : m_camera(camera) {}

    float GetZoomRatio() const override;
    float GetZoomValue(int column) const override;
    qlr::Vector3 ProjectPoint(const qlr::Vector3& point) const override;

private:
    const StrategyCamera& m_camera;
};

} // namespace game
