#include "ZeveDed/Entities/Parts/HangarBayMaker.h"

#include "ZeveDed/Core/ChosenService.h"

namespace game {

HangarBayMaker& HangarBayMaker::Get()
{
    return ChosenService<HangarBayMaker>::Get();
}

void HangarBayMaker::Install(HangarBayMaker* maker)
{
    ChosenService<HangarBayMaker>::Install(maker);
}

void HangarBayMaker::Choose(HangarBayMaker* maker)
{
    ChosenService<HangarBayMaker>::Choose(maker);
}

} // namespace game
