// The side's carrier, barque and stockpile: placing and removing the
// carrier, the carrier entity's arrival, the carrier and its units put back
// after a load, destroyed units rebuilt from the carrier's store, the
// carrier's island and ranges, the camera that follows the side, and the
// queue of the side's units that wait to capture a building.
#include <algorithm>
#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/StrategicAI.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityBasicClass.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/PlayerSelectionSession.h"
#include "ZeveDed/Strategy/PlayerGameState.h"
#include "ZeveDed/Strategy/PlayerStrategyCamera.h"
#include "ZeveDed/Strategy/UnitOrders.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandDirectory.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"
#include "math/qlr_matrix.h"
#include "world/qlr_entity.h"

namespace {

bool IsLoadingGame()
{
    const SessionMenus* menus = GameAs<SessionMenus>();
    return menus && menus->IsLoadingGame();
}

bool IsNetworked()
{
    const GameSession* game = GetGame();
    return game && game->GetNetHost();
}

bool IsNetworkClient()
{
    const GameSession* game = GetGame();
    return game && game->IsClient();
}

const game::CarrierBasic* CarrierRecordOf(const VHPlayer& player)
{
    return dynamic_cast<const game::CarrierBasic*>(player.GetAssembly(0));
}

} // namespace

void VHPlayer::SpawnCarrier(qlr::Instance* island, qlr::Instance* spawnObject, bool instant)
{
    if (IsNetworked())
        return;
    game::EntityBasic* record = GetAssembly(0);
    if (!record)
        return;
    record->SetHealth(1.0f);
    record->ClearFlags(game::EntityBasic::Destroyed);
    record->SetSpawnObject(spawnObject);
    const IslandModel* at = IslandModel::OfEntity(island);
    record->SetIsland(at ? at->GetArea() : -1);
    IslandDirectory* directory = IslandDirectory::OfGame();
    if (IsControlled() && (!directory || at != directory->GetCurrentIsland()))
        qlr::LogSeamF(3, "!!! Player's Carrier is about to be spawned on island other then current...");
    if (!GetCarrier()) {
        record->SpawnEntity(qlr::Matrix43(true), instant, false, false, false);
        if (instant)
            record->SetFlags2(record->GetFlags2() | SpawnOptionInstant);
    }
    if (auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier()))
        carrier->OnToDockPoint(nullptr);
}

void VHPlayer::RemoveCarrier()
{
    if (auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier()))
        carrier->SetRemoved();
    m_switches[SwitchCarrierSpawned] = 0;
}

void VHPlayer::OnCarrierSpawned(game::GameEntity* spawned)
{
    auto* carrier = dynamic_cast<game::InteractiveEntity*>(spawned);
    if (m_strategicAI)
        if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
            manager->RegisterStrategicAI(m_strategicAI->GetSerial());
    game::EntityBasic* record = GetAssembly(0);
    if (!record || !carrier)
        return;
    if (record->GetIsland() == -1) {
        IslandDirectory* directory = IslandDirectory::OfGame();
        const IslandModel* current = directory ? directory->GetCurrentIsland() : nullptr;
        record->SetIsland(current ? current->GetArea() : -1);
    }
    record->ClearFlags(game::EntityBasic::Destroyed);
    record->SetFlags(game::EntityBasic::Active);
    // A carrier that came with a record of its own gives it up.
    game::EntityBasic* own = carrier->GetOwner();
    record->Adopt(carrier);
    if (own && own != record) {
        own->Unbind();
        own->MarkDestroyed();
        own->BindPlayer(nullptr);
    }
    if (auto* marker = dynamic_cast<game::GameEntity*>(carrier->GetMarker()))
        marker->SetEventFlags(CarrierMarkerEvents);
    UpdateMirror();
    if (!m_switches[SwitchCarrierSpawned]) {
        if (IsControlled())
            PlayerStrategyCamera::Get().TrackEntity(m_id, carrier);
        m_switches[SwitchCarrierSpawned] = 1;
    }
}

void VHPlayer::RestoreCarrier()
{
    for (auto& record : m_assemblies)
        if (!record->IsMirror())
            record->SetDescriptorByKind();
    if (m_switches[SwitchCarrierSpawned] && !IsNeutral() && !IsNetworkClient() && !IsLoadingGame()) {
        game::EntityBasic* carrier = GetAssembly(0);
        if (carrier && !carrier->IsDestroyed() && !carrier->GetEntity())
            carrier->SpawnEntity(qlr::Matrix43(true), false, false, false, false);
        if (m_switches[SwitchBarqueSent])
            SpawnBarque();
        RestoreUnits();
    }
    if (m_currentAssembly)
        if (game::InteractiveEntity* unit = m_currentAssembly->GetEntity())
            SetCurrentObject(unit, true, false, true);
    // The controlled side without a current object takes the game's default
    // view.
    if (IsControlled() && !m_current.Get())
        if (PlayerSelectionSession* session = PlayerSelectionSession::Get())
            session->MakeDefaultSelection();
}

void VHPlayer::RestoreUnits()
{
    if (!GetCarrier())
        return;
    const bool loading = IsLoadingGame();
    for (auto& record : m_assemblies) {
        if (record->IsMirror() || record->GetKind() == game::EntityBasic::KindCarrier)
            continue;
        if (!record->GetEntity() && !record->IsActive()) {
            if (!loading)
                record->ClearFlags(game::EntityBasic::NoResurrect);
            continue;
        }
        record->Revive();
        if (loading)
            continue;
        if (record->GetFlags() & RecordDeployMark)
            record->SetFlags(game::EntityBasic::Restored | game::EntityBasic::DeployRequested);
        if (record->GetFlags() & RecordDockMark)
            record->SetFlags(game::EntityBasic::Restored | game::EntityBasic::DockRequested);
    }
}

void VHPlayer::RebuildDestroyedUnits()
{
    if (!GetCarrier())
        return;
    GameStorage* storage = GetCarrierStorage();
    const game::EntityBasic* current = m_currentAssembly;
    if (current && current->IsMirror())
        current = GetAssembly(0);
    for (auto& record : m_assemblies) {
        if (record->IsMirror() || !record->HasEquipmentSlots() || !record->IsDestroyed() ||
            (record->GetFlags() & game::EntityBasic::NoResurrect) || record.get() == current)
            continue;
        const int item = record->GetResurrectItemId();
        if (item == -1 || !storage || storage->GetItemCount(item) < 1 || !record->TryRessurect(item))
            continue;
        storage->RemoveItem(item, 1);
        if (qlr::Instance* campaign = GetCampaign()) {
            static ScriptEvent onResurrect("OnAssemblyResurrect");
            onResurrect.Raise(campaign, static_cast<qlr::Instance*>(game::EntityBasicClass::Hand(record.get())));
        }
    }
}

void VHPlayer::SetCarrierIsland(int area)
{
    if (PlayerGameState::Get().IsGameStateOne())
        return;
    if (game::EntityBasic* record = GetAssembly(0))
        record->SetIsland(area);
}

bool VHPlayer::IsCarrierAtStockpile() const
{
    IslandDirectory* directory = IslandDirectory::OfGame();
    if (!directory || !m_stockpile || directory->GetCurrentIsland() != m_stockpile)
        return false;
    auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier());
    return carrier && carrier->IsAtStockpile();
}

float VHPlayer::GetCarrierTelemetryRange() const
{
    if (const game::CarrierBasic* record = CarrierRecordOf(*this))
        return record->GetRadarRange();
    // The constant is kept in map units (x 32).
    return GetGameConstants().Get(TelemetryRangeConstant) * 0.01f;
}

float VHPlayer::GetCarrierSecondRange() const
{
    const game::CarrierBasic* record = CarrierRecordOf(*this);
    return record ? record->GetFuelRange() : 0.0f;
}

bool VHPlayer::IsWithinCarrierRange(float x, float y) const
{
    const qlr::Entity* carrier = GetCarrier();
    if (!carrier)
        return false;
    const float dx = carrier->IGetTranslation().x - x;
    const float dy = carrier->IGetTranslation().y - y;
    const float range = GetCarrierSecondRange();
    return dx * dx + dy * dy < range * range;
}

qlr::Vector3 VHPlayer::GetFocusPosition() const
{
    const qlr::Entity* focus = m_current.Get();
    if (!focus)
        if (const GameSession* game = GetGame())
            focus = game->GetControlledUnit();
    return focus ? focus->IGetTranslation() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void VHPlayer::CenterToCarrier()
{
    if (qlr::Entity* carrier = GetCarrier(); carrier && IsControlled())
        PlayerStrategyCamera::Get().TrackEntity(m_id, carrier);
}

void VHPlayer::UpdateCameraFollow(float slice)
{
    m_followDelay = std::max(m_followDelay - slice, 0.0f);
    const GameSession* game = GetGame();
    if (m_followDelay <= 0.0f && m_current.Get() && IsControlled() && game && game->IsMapShown())
        PlayerStrategyCamera::Get().TrackEntity(m_id, m_current.Get());
}

int VHPlayer::RegisterCaptureUnit(game::InteractiveEntity* unit, game::GameEntity* building)
{
    UnitOrders* orders = UnitOrders::Get();
    if (!unit || !building || !orders)
        return -1;
    const auto queued = std::find(m_captureQueue.begin(), m_captureQueue.end(), unit);
    if (queued != m_captureQueue.end())
        return int(queued - m_captureQueue.begin());
    if (m_captureQueue.size() >= MaxCaptureQueue) {
        qlr::LogSeamF(3, "!!! Player \"%s\": capture queue full (%u units), unit not queued", m_name.c_str(),
                      MaxCaptureQueue);
        return -1;
    }
    const int answer = orders->TakeCaptureTarget(unit, building);
    if (answer < 0)
        return answer;
    m_captureQueue.push_back(unit);
    return int(m_captureQueue.size()) - 1;
}

void VHPlayer::UnregisterCaptureUnit(const qlr::Entity* unit)
{
    const auto queued = std::find(m_captureQueue.begin(), m_captureQueue.end(), unit);
    if (queued == m_captureQueue.end())
        return;
    // The last unit takes its place.
    *queued = m_captureQueue.back();
    m_captureQueue.pop_back();
}

bool VHPlayer::OfferCapture(game::GameEntity* building)
{
    UnitOrders* orders = UnitOrders::Get();
    if (!orders || !building)
        return false;
    // The unit that starts the capture waits no longer and leaves the
    // queue (it would otherwise hold a place of the queue for good).
    const std::vector<qlr::Entity*> queued = m_captureQueue;
    for (qlr::Entity* entity : queued) {
        auto* unit = dynamic_cast<game::InteractiveEntity*>(entity);
        if (unit && orders->StartCapture(unit, building)) {
            UnregisterCaptureUnit(unit);
            return true;
        }
    }
    return false;
}
