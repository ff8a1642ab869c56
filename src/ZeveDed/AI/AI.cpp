#include "ZeveDed/AI/AI.h"

AI::AI(qlr::BaseWorld* world) : tideai::AIManager(world) {}

tideai::AIManager* AI::CreateInstance(qlr::BaseWorld* world)
{
    return new AI(world);
}

bool AI::Init()
{
    tideai::AIManager::Init();
    return true;
}
