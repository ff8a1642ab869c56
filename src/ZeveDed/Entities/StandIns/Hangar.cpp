#include "ZeveDed/Entities/StandIns/Hangar.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/BayServices.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/StandIns/Door2.h"
#include "core/qlr_serialize.h"

namespace game {

Hangar::Hangar(const qlr::Class* cls, const qlr::EntitySource* source) : CPart(cls, source) {}

Hangar::~Hangar() = default;

HangarBays* Hangar::GetOrMakeBays()
{
    if (!m_bays)
        m_bays = std::make_unique<HangarBays>(false, this);
    return m_bays.get();
}

void Hangar::AddDoor(Door2* door)
{
    GetOrMakeBays()->AddDoor(door);
}

void Hangar::BuildBays(int contentId)
{
    GetOrMakeBays()->BuildFromTemplates(contentId);
}

void Hangar::WriteBays(qlr::SerializeOutputAdapter& out) const
{
    out.WriteBool(m_bays != nullptr);
    if (m_bays)
        m_bays->Write(out);
}

bool Hangar::ReadBays(qlr::SerializeInputAdapter& in)
{
    const bool present = in.ReadBool();
    if (in.HasReadError())
        return false;
    if (!present) {
        m_bays.reset();
        return true;
    }
    return GetOrMakeBays()->Read(in);
}

void Hangar::Tick(float dt)
{
    if (!m_bays)
        return;
    // The doors are the hangar's parts: they move with its tick.
    m_bays->AdvanceDoors(dt);
    if (!IsDeploying() && m_bays->IsReadyToProduce(0)) {
        const int item = m_bays->GetRequestedItem(0);
        if (InteractiveEntity* unit = BayServices::Get().ProduceUnit(this, m_player, item))
            m_bays->BeginDeploy(0, unit);
    }
    m_bays->Update(m_bays->GetDoorHeading(0), dt);
}

void Hangar::SetPlayer(qlr::Instance* player)
{
    m_player = player;
    if (m_bays)
        m_bays->SetPlayer(player);
}

qlr::Vector3 Hangar::GetBayLaunchPoint(int index, bool raised)
{
    if (!m_bays || !m_bays->IsBayEnabled(index))
        return GetOrigin() + qlr::Vector3(0.0f, 0.0f, HangarBays::DisabledBayRaise);
    return m_bays->GetLaunchPoint(index, raised);
}

qlr::Vector3 Hangar::GetBayApproachPoint(int index)
{
    if (!m_bays || !m_bays->IsBayEnabled(index))
        return GetOrigin() + qlr::Vector3(0.0f, 0.0f, HangarBays::DisabledBayRaise);
    return m_bays->GetApproachPoint(index);
}

void Hangar::OnBayUnitDeployed(GameEntity* unit)
{
    GameEntity* root = GetRootLink();
    if (root != this && !root->IsComplexlyDisabled())
        root->OnBayUnitDeployed(unit);
}

void Hangar::OnBayUnitDocked(GameEntity* unit)
{
    GameEntity* root = GetRootLink();
    if (root != this && !root->IsComplexlyDisabled())
        root->OnBayUnitDocked(unit);
}

void Hangar::Deploy(int bay, int item)
{
    if (!m_bays)
        return;
    m_bays->SetRequestedItem(bay, item);
    m_bays->RequestEmpty(bay);
}

void Hangar::Dock(int bay, GameEntity* unit)
{
    if (!m_bays)
        return;
    m_bays->AnnounceDock(bay);
    GameEntity* root = GetRootLink();
    // The unit uses the root: the root is what is used.
    if (unit && root != this && root->IsInteractiveEntity())
        root->Use(unit, false);
}

bool Hangar::IsDeploying() const
{
    const HangarBay* first = m_bays ? m_bays->GetBay(0) : nullptr;
    return first && first->GetState() >= HangarBay::StateDeployOpening &&
           first->GetState() <= HangarBay::StateDeployEnding;
}

bool Hangar::IsEnabled(int bay)
{
    return m_bays && m_bays->IsBayEnabled(bay);
}

bool Hangar::IsWorking()
{
    return m_bays && m_bays->IsWorking();
}

} // namespace game
