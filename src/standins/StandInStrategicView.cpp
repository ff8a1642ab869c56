#include "standins/StandInStrategicView.h"

#include <string>

#include "math/qlr_vector.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

bool StandInStrategicView::Init(const char* bridgeWorld)
{
    StepLog().push_back(std::string("InitStrategic ") + (bridgeWorld ? bridgeWorld : ""));
    return true;
}

void StandInStrategicView::SetUpMap()
{
    StepLog().emplace_back("SetUpStrategicMap");
}

void StandInStrategicView::ShowMap(bool map)
{
    m_map = map;
    StepLog().emplace_back(map ? "ShowMap" : "ShowAction");
}

bool StandInStrategicView::CursorToMap(float x, float y, float width, float height, qlr::Vector3& point) const
{
    // Screen rows grow downwards, the map's y upwards.
    point = qlr::Vector3(m_center[0] + (x - width * 0.5f) * UnitsPerPixel,
                         m_center[1] - (y - height * 0.5f) * UnitsPerPixel, 0.0f);
    return true;
}

StrategicView* MakeStrategicView()
{
    return new StandInStrategicView();
}

} // namespace gamestandins
