#include "ZeveDed/Entities/DeployedUnitHandOver.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

DeployedUnitHandOver& DeployedUnitHandOver::Get()
{
    return ChosenService<DeployedUnitHandOver>::Get();
}

void DeployedUnitHandOver::Choose(DeployedUnitHandOver* handOver)
{
    ChosenService<DeployedUnitHandOver>::Choose(handOver);
}

} // namespace game
