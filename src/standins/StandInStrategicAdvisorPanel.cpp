#include "standins/StandInStrategicAdvisorPanel.h"

#include "standins/GameStandIns.h"

StrategicAdvisorPanel* gamestandins::MakeStrategicAdvisorPanel()
{
    return new StandInStrategicAdvisorPanel();
}
