#include "ZeveDed/Control/StrategyCameraZoom.h"

#include "ZeveDed/Control/StrategyCamera.h"

namespace game {

static_assert(strategymap::MapZoom::IconIsland == int(StrategyCamera::IconIsland) &&
                  strategymap::MapZoom::IconUnit == int(StrategyCamera::IconUnit) &&
                  strategymap::MapZoom::ScaleIslandSize == int(StrategyCamera::ScaleIslandSize) &&
                  strategymap::MapZoom::ScaleUnitSelection == int(StrategyCamera::ScaleUnitSelection) &&
                  strategymap::MapZoom::ScaleCarrierSelection == int(StrategyCamera::ScaleCarrierSelection) &&
                  strategymap::MapZoom::ScaleIsland == int(StrategyCamera::ScaleIsland) &&
                  strategymap::MapZoom::IslandA == int(StrategyCamera::IslandA) &&
                  strategymap::MapZoom::IslandB == int(StrategyCamera::IslandB) &&
                  strategymap::MapZoom::IslandC == int(StrategyCamera::IslandC),
              "the map reads the camera's columns by their indices");

float StrategyCameraZoom::GetZoomRatio() const
{
    return m_camera.GetZoomFraction();
}

float StrategyCameraZoom::GetZoomValue(int column) const
{
    return m_camera.GetZoomLevel(column);
}

qlr::Vector3 StrategyCameraZoom::ProjectPoint(const qlr::Vector3& point) const
{
    return m_camera.ProjectPoint(point);
}

} // namespace game
