#include "ZeveDed/Entities/StandIns/CarrierBayDeck.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Shell/GameSession.h"

namespace game {

qlr::Vector3 CarrierBayDeck::LaunchPoint(InteractiveEntity& carrier, int index, bool raised)
{
    HangarBays* bays = dynamic_cast<HangarBays*>(carrier.GetBaySet());
    return bays ? bays->GetLaunchPoint(index, raised) : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 CarrierBayDeck::ApproachPoint(InteractiveEntity& carrier, int index)
{
    HangarBays* bays = dynamic_cast<HangarBays*>(carrier.GetBaySet());
    if (!bays || !bays->IsBayEnabled(index))
        return carrier.GetOrigin() + qlr::Vector3(0.0f, 0.0f, HangarBays::DisabledBayRaise);
    return bays->GetApproachPoint(index);
}

void CarrierBayDeck::Tick(InteractiveEntity& carrier, float dt)
{
    HangarBays* bays = dynamic_cast<HangarBays*>(carrier.GetBaySet());
    if (!bays)
        return;
    bays->AdvanceDoors(dt);
    bays->Update(carrier.GetHeading(), dt);
}

void CarrierBayDeck::TakeUnit(InteractiveEntity& carrier, int slot, InteractiveEntity* unit)
{
    if (slot < 0 || !unit || unit == &carrier)
        return;
    const EntityBasic* record = unit->GetOwner();
    if (record && (record->GetKind() == EntityBasic::KindCarrier || record->GetKind() == EntityBasic::KindBarque))
        return;
    for (auto it = m_slots.begin(); it != m_slots.end();) {
        if (it->first != slot && it->second.Get() == unit)
            it = m_slots.erase(it);
        else
            ++it;
    }
    m_slots[slot].Set(unit);
    const GameSession* game = GetGame();
    if (game && (game->IsLoadingGame() || game->IsActivating()))
        return;
    if (InteractiveSession* session = InteractiveSession::Get())
        session->RaiseCarrierUnitEvent(unit, "created");
}

InteractiveEntity* CarrierBayDeck::GetUnit(int slot) const
{
    const auto it = m_slots.find(slot);
    return it == m_slots.end() ? nullptr : it->second.Get();
}

} // namespace game
