#include "ZeveDed/Control/StrategyCameraZoom.h"

#include "ZeveDed/Control/StrategyCamera.h"

namespace game {

float StrategyCameraZoom::GetZoomRatio() const
{
    return m_camera.GetZoomFraction();
}

float StrategyCameraZoom::GetZoomValue(int column) const
{
    return m_camera.GetZoomLevel(column);
}

} // namespace game
