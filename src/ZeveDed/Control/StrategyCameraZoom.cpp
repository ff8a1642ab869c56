#include "ZeveDed/Control/StrategyCameraZoom.h"

#include "ZeveDed/Control/StrategyCamera.h"

namespace game {

static_assert(strategymap::MapZoom::ScaleIslandSize == int(StrategyCamera::ScaleIslandSize) &&
                  strategymap::MapZoom::ScaleUnitSelection == int(StrategyCamera::ScaleUnitSelection) &&
                  strategymap::MapZoom::ScaleCarrierSelection == int(StrategyCamera::ScaleCarrierSelection) &&
                  strategymap::MapZoom::ScaleIsland == int(StrategyCamera::ScaleIsland),
              "the map reads the camera's columns by their indices");

float StrategyCameraZoom::GetZoomRatio() const
{
    return m_camera.GetZoomFraction();
}

float StrategyCameraZoom::GetZoomValue(int column) const
{
    return m_camera.GetZoomLevel(column);
}

} // namespace game
