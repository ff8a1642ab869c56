#include "ZeveDed/AI/AI.h"

#include <memory>

#include "AILib/Object.h"
#include "ZeveDed/AI/GameAIEventSink.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

AI::AI(qlr::BaseWorld* world) : tideai::AIManager(world)
{
    SetEventSink(std::make_unique<game::GameAIEventSink>());
}

tideai::AIManager* AI::CreateInstance(qlr::BaseWorld* world)
{
    return new AI(world);
}

bool AI::Init()
{
    tideai::AIManager::Init();
    return true;
}

void AI::RemoveObject(Object* object)
{
    // Only a dynamic object leaves: a static one stays as it is.
    const bool leaving = object && IsListed(object) && !object->IsStatic();
    tideai::AIManager::RemoveObject(object);
    if (!leaving)
        return;
    if (auto* unit = dynamic_cast<game::InteractiveEntity*>(object->GetEntity()))
        unit->OnAIRemoved(*object);
}
