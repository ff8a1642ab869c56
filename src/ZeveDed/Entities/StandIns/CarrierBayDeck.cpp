#include "ZeveDed/Entities/StandIns/CarrierBayDeck.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"

namespace game {

qlr::Vector3 CarrierBayDeck::LaunchPoint(InteractiveEntity& carrier, int index, bool raised)
{
    HangarBays* bays = carrier.GetBaySet();
    return bays ? bays->GetLaunchPoint(index, raised) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 CarrierBayDeck::ApproachPoint(InteractiveEntity& carrier, int index)
{
    HangarBays* bays = carrier.GetBaySet();
    if (!bays || !bays->IsBayEnabled(index))
        return carrier.GetOrigin() + qlr::Vector3(0.0f, 0.0f, HangarBays::DisabledBayRaise);
    return bays->GetApproachPoint(index);
}

void CarrierBayDeck::Tick(InteractiveEntity& carrier, float dt)
{
    HangarBays* bays = carrier.GetBaySet();
    if (!bays)
        return;
    bays->AdvanceDoors(dt);
    bays->Update(carrier.GetHeading(), dt);
}

} // namespace game
