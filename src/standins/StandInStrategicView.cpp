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
    StepLog().push_back("SetUpStrategicMap");
}

void StandInStrategicView::ShowMap(bool map)
{
    m_map = map;
    StepLog().push_back(map ? "ShowMap" : "ShowAction");
}

bool StandInStrategicView::CursorToMap(qlr::Vector3& point) const
{
    if (m_cursorOnMap)
        point = qlr::Vector3(m_cursor[0], m_cursor[1], m_cursor[2]);
    return m_cursorOnMap;
}

StrategicView* MakeStrategicView()
{
    return new StandInStrategicView();
}

} // namespace gamestandins
