#include "AILib/FightGroup.h"

#include "AILib/Object.h"

void FightGroup::OnMemberAdded(Object* object)
{
    CallMethod("OnMemberAdded", static_cast<qlr::Instance*>(object));
}

void FightGroup::OnMemberRemoved(Object* object)
{
    CallMethod("OnMemberRemoved", static_cast<qlr::Instance*>(object));
}

void FightGroup::Process()
{
    CallMethod("Process");
}
