#include "ZeveDed/Entities/StandIns/StandInDefenseServices.h"

#include <cstdio>

namespace game {

bool StandInDefenseServices::AskIslandDefenseSpawn(int type, int level, float& skill, int& style)
{
    if (!hasCampaign)
        return false;
    spawnCalls.push_back({type, level, skill});
    skill = campaignSkill;
    style = campaignStyle;
    return true;
}

int StandInDefenseServices::RegisterMovementTuning(unsigned flags, int agentKind, float range, float value)
{
    char line[96];
    std::snprintf(line, sizeof line, "flags 0x%x kind %d range %g naval %g", flags, agentKind, double(range),
                  double(value));
    tunings.emplace_back(line);
    return nextAgentKind++;
}

void StandInDefenseServices::SetHUDTarget(float heading, float pitch, float speed)
{
    hudTargets.push_back({heading, pitch, speed});
}

bool StandInDefenseServices::TakeMouseDeltas(UnitOwner*, float& dx, float& dy)
{
    if (!hasInput)
        return false;
    dx = mouseX;
    dy = mouseY;
    mouseX = mouseY = 0.0f;
    return true;
}

} // namespace game
