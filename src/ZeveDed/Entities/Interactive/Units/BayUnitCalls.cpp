#include "ZeveDed/Entities/Interactive/Units/BayUnitCalls.h"

#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"

namespace game {

namespace {

// The engine events a unit drops while a bay moves it: contacts and ticks.
constexpr qlr::uint BayDroppedEvents = qlr::EV_CONTACT | qlr::EV_TICK;

Rizir* AsRizir(InteractiveEntity* unit)
{
    return dynamic_cast<Rizir*>(unit);
}

} // namespace

void BayUnitCalls::SetCurrentBay(InteractiveEntity* unit, HangarBay* bay)
{
    if (auto* u = dynamic_cast<Unit*>(unit))
        u->SetCurrentBay(bay);
}

HangarBay* BayUnitCalls::GetCurrentBay(InteractiveEntity* unit)
{
    auto* u = dynamic_cast<Unit*>(unit);
    return u ? u->GetCurrentBay() : nullptr;
}

void BayUnitCalls::PrepareForBay(InteractiveEntity* unit)
{
    if (Rizir* rizir = AsRizir(unit)) {
        rizir->PrepareForBay();
        return;
    }
    if (auto* roridu = dynamic_cast<Roridu*>(unit)) {
        roridu->PrepareForBay();
        return;
    }
    if (auto* vehicle = dynamic_cast<GroundVehicle*>(unit)) {
        vehicle->ClearEventMask(BayDroppedEvents);
        vehicle->StopContactEffects();
    }
}

void BayUnitCalls::SetBayPose(InteractiveEntity* unit, const Pose& pose)
{
    if (Rizir* rizir = AsRizir(unit))
        rizir->SetBayPose(pose.point, pose.angles, pose.heading, pose.progress, pose.duration, pose.docking,
                          pose.lifted);
}

void BayUnitCalls::SetRestPoint(InteractiveEntity* unit, const qlr::Vector3& point)
{
    if (Rizir* rizir = AsRizir(unit))
        rizir->SetRestPoint(point);
}

void BayUnitCalls::FoldForBay(InteractiveEntity* unit)
{
    if (Rizir* rizir = AsRizir(unit))
        rizir->FoldForBay();
}

void BayUnitCalls::UnfoldFromBay(InteractiveEntity* unit)
{
    if (Rizir* rizir = AsRizir(unit))
        rizir->UnfoldFromBay();
}

void BayUnitCalls::SetBayHold(InteractiveEntity* unit, bool on)
{
    if (Rizir* rizir = AsRizir(unit))
        rizir->SetBayHold(on);
}

bool BayUnitCalls::IsReadyForRelease(InteractiveEntity* unit)
{
    Rizir* rizir = AsRizir(unit);
    return !rizir || rizir->IsReadyForRelease();
}

bool BayUnitCalls::IsInWater(InteractiveEntity* unit)
{
    auto* u = dynamic_cast<Unit*>(unit);
    return u && u->IsInWater();
}

void BayUnitCalls::SetWaterMode(InteractiveEntity* unit, bool enter, bool splash)
{
    if (auto* roridu = dynamic_cast<Roridu*>(unit))
        roridu->SetWaterMode(enter, splash);
}

void BayUnitCalls::SetAmphibious(InteractiveEntity* unit, bool on)
{
    if (auto* roridu = dynamic_cast<Roridu*>(unit))
        roridu->SetAmphibious(on);
}

void BayUnitCalls::AnnounceSlot(InteractiveEntity* unit, int message)
{
    if (auto* u = dynamic_cast<Unit*>(unit))
        u->AnnounceSlot(message);
}

void BayUnitCalls::RefreshItems(InteractiveEntity* unit)
{
    unit->Update();
}

} // namespace game
