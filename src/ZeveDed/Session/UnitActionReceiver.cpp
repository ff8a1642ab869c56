#include "ZeveDed/Session/UnitActionReceiver.h"

#include "ZeveDed/Core/ChosenService.h"

UnitActionReceiver& UnitActionReceiver::Get()
{
    return game::ChosenService<UnitActionReceiver>::Get();
}

void UnitActionReceiver::Choose(UnitActionReceiver* receiver)
{
    game::ChosenService<UnitActionReceiver>::Choose(receiver);
}
