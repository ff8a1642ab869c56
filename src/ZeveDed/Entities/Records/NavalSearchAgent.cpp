#include "ZeveDed/Entities/Records/NavalSearchAgent.h"

namespace game {

AITuningRecord NavalSearchAgent::MakeSharedProfile(float heightLimit)
{
    AITuningRecord profile;
    profile.SetFlag(AITuningRecord::kPassesMarkedCells, true);
    profile.movementKind = AITuningRecord::kNaval;
    profile.heightLimit = heightLimit;
    profile.searchRadius = SharedSearchRadius;
    return profile;
}

AITuningRecord NavalSearchAgent::MakeTemplateProfile(float heightLimit)
{
    return AITuningRecord::ForTemplateAgent(ShipAgentType, heightLimit);
}

NavalSearchAgent& NavalSearchAgent::GetSharedAgent(float heightLimit)
{
    static NavalSearchAgent agent(MakeSharedProfile(heightLimit));
    return agent;
}

NavalSearchAgent& NavalSearchAgent::GetTemplateAgent(float heightLimit)
{
    static NavalSearchAgent agent(MakeTemplateProfile(heightLimit));
    return agent;
}

} // namespace game
