#include "standins/StandInStrategicView.h"

#include <string>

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

StrategicView* MakeStrategicView()
{
    return new StandInStrategicView();
}

} // namespace gamestandins
