#include "ZeveDed/Strategy/VHPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "AILib/AIManager.h"
#include "AILib/StrategicAI.h"
#include "AILib/TacticsManagerBase.h"
#include "AILib/Object.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/ScriptInstanceArray.h"
#include "ZeveDed/Entities/Records/BarqueBasic.h"
#include "ZeveDed/Entities/Records/CarrierBasic.h"
#include "ZeveDed/Entities/Records/CarrierMirrorBasic.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/RizirBasic.h"
#include "ZeveDed/Entities/Records/RoriduBasic.h"
#include "ZeveDed/Entities/Records/EntityBasicClass.h"
#include "ZeveDed/Entities/Records/NavalRecordUnit.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Shell/Framework.h"
#include "math/qlr_matrix.h"
#include "ZeveDed/Strategy/PlayerGameState.h"
#include "ZeveDed/Strategy/PlayerWaypointMarkers.h"
#include "ZeveDed/Strategy/PlayerWorldSteps.h"
#include "ZeveDed/Strategy/CarrierStorage.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/GameProductionClass.h"
#include "ZeveDed/Strategy/GameProductionItem.h"
#include "ZeveDed/Strategy/GameStorage.h"
#include "ZeveDed/Strategy/GameStorageClass.h"
#include "ZeveDed/World/IslandDirectory.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "common/qlr_strings.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"
#include "world/qlr_entity.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"

namespace {

// The assembly an EntityContent item makes, by its kind; 0 for none.
int KindOfItem(int item)
{
    switch (item) {
    case 3211:
        return game::EntityBasic::KindCarrier;
    case 3212:
        return game::EntityBasic::KindRizir;
    case 3213:
        return game::EntityBasic::KindRoridu;
    case 10756:
        return game::EntityBasic::KindBarque;
    default:
        return 0;
    }
}

// The record of a unit list row by its kind.
std::unique_ptr<game::EntityBasic> MakeUnitRecord(int kind, int item)
{
    switch (kind) {
    case game::EntityBasic::KindCarrier:
        return std::make_unique<game::CarrierBasic>(item);
    case game::EntityBasic::KindBarque:
        return std::make_unique<game::BarqueBasic>(item);
    case game::EntityBasic::KindRizir:
        return std::make_unique<game::RizirBasic>(item);
    case game::EntityBasic::KindRoridu:
        return std::make_unique<game::RoriduBasic>(item);
    default:
        return std::make_unique<game::EntityBasic>(kind, item);
    }
}

// The Item row of a unit item (null without the store or the row).
const CItemTemplate* ItemRowOf(int item)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CItemTemplateList* list = store ? store->GetItemList() : nullptr;
    const CItemTemplate* row = list ? list->Get(item) : nullptr;
    return row && row->ID == item ? row : nullptr;
}

constexpr std::uint8_t NoArea = 255;

std::uint8_t AreaOf(const IslandModel* island)
{
    if (!island || island->GetArea() < 0 || island->GetArea() >= NoArea)
        return NoArea;
    return std::uint8_t(island->GetArea());
}

// The record names entities as a save stores them: by their script
// instance, under the entities' own tag.
void WriteRecordEntity(qlr::SerializeOutputAdapter& out, const qlr::Entity* entity)
{
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<const qlr::Instance*>(entity));
}

// An entity the save restored, or none: a reference that names anything
// else (a player, an island, an AI object) names no entity of the record.
qlr::Entity* ReadRecordEntity(qlr::SerializeInputAdapter& in)
{
    auto* instance = static_cast<qlr::Instance*>(in.ReadReference(qlr::Entity::INSTANCE_TAG));
    return instance && qlr::ScriptContext::IsRegisteredInstance(instance) ? dynamic_cast<qlr::Entity*>(instance)
                                                                          : nullptr;
}

template <class T> void Forget(std::vector<T*>& list, const void* entity)
{
    list.erase(std::remove_if(list.begin(), list.end(), [entity](T* e) { return e == entity; }), list.end());
}

} // namespace

VHPlayer::VHPlayer(unsigned id, const char* name, const qlr::Class* cls) : m_name(name ? name : ""), m_id(id)
{
    if (cls) {
        Init(cls);
        m_scriptObject = this;
    }
    m_readout.SetOwner(this);
    CreateStorages();
    RenewAISide();
}

void VHPlayer::SetName(const char* name)
{
    m_name = name ? name : "";
    RenewAISide();
}

namespace {

// The world's AI lets go of a side that goes: its objects and the tactics
// managers working for it take the side that follows it (none when the
// player goes). The side's threat maps stay under the side's id, which the
// next side carries too; they go with the player.
void HandOverAISide(const Player* old, Player* next)
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    if (!manager || !old)
        return;
    const auto handOver = [&](const std::vector<Object*>& objects) {
        for (Object* object : objects)
            if (object->GetPlayer() == old)
                object->SetPlayer(next);
    };
    handOver(manager->GetDynamicObjects());
    handOver(manager->GetStaticObjects());
    // So do the tactics managers that work for it, with their tactics.
    for (tideai::AITacticsManagerFace* face : manager->GetTacticsManagers())
        if (auto* tactics = dynamic_cast<TacticsManagerBase*>(face); tactics && tactics->GetPlayer() == old)
            tactics->SetPlayer(next);
    if (!next)
        manager->RemoveThreatMap(old->GetSideId());
}

} // namespace

void VHPlayer::RenewAISide()
{
    std::unique_ptr<Player> old = std::move(m_aiSide);
    m_aiSide = std::make_unique<Player>(m_name.c_str(), std::uint8_t(0), static_cast<void*>(this), m_aiSideId.Get());
    HandOverAISide(old.get(), m_aiSide.get());
}

VHPlayer::~VHPlayer()
{
    if (GameSession* game = GetGame())
        if (qlr::CallQueue* calls = game->GetDeferredCalls())
            calls->FlushCalls(this);
    HandOverAISide(m_aiSide.get(), nullptr);
    DetachCarrierNaval();
    m_assemblies.clear();
}

void VHPlayer::CreateStorages()
{
    m_stockpileStorage = std::make_unique<GameStorage>(GameStorage::KindStockpile, this);
    m_carrierStorage = std::make_unique<CarrierStorage>(this);
    m_barqueStorage = std::make_unique<GameStorage>(GameStorage::KindBarque, this);
    m_production = std::make_unique<GameProduction>(DataTemplateStore::GetInstance());
    m_production->SetTargetStorage(m_stockpileStorage.get());
}

game::EquipmentStorage* VHPlayer::GetEquipmentStorage() const
{
    return GetCarrierStorage();
}

void VHPlayer::SetColor(unsigned slot, std::uint32_t argb)
{
    if (slot >= 3)
        return;
    for (unsigned i = 0; i < 4; ++i)
        m_colors[slot][i] = std::uint8_t(argb >> (8 * i));
    if (slot == 0 && m_ai)
        m_ai->SetColor(argb);
}

std::uint32_t VHPlayer::GetColor(unsigned slot) const
{
    if (slot >= 3)
        return 0;
    std::uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i)
        value |= std::uint32_t(m_colors[slot][i]) << (8 * i);
    return value;
}

void VHPlayer::SetColors(std::uint32_t c0, std::uint32_t c1, std::uint32_t c2)
{
    SetColor(0, c0);
    SetColor(1, c1);
    SetColor(2, c2);
}

void VHPlayer::SetUpgradeFlags(std::uint32_t mask)
{
    m_upgradeFlags |= mask;
    for (game::InteractiveEntity* unit : m_activeUnits)
        if (game::EntityBasic* record = unit->GetOwner())
            record->AddUpgradeFlags(mask);
}

void VHPlayer::ClearUpgradeFlags(std::uint32_t mask)
{
    m_upgradeFlags &= ~mask;
    for (game::InteractiveEntity* unit : m_activeUnits)
        if (game::EntityBasic* record = unit->GetOwner())
            record->RemoveUpgradeFlags(mask);
}

void VHPlayer::SetUnitSkillScale(float scale)
{
    m_unitSkillScale = scale > 0.0f ? (scale < 1.0f ? scale : 1.0f) : 0.0f;
}

void VHPlayer::LoadAllCargo(int roriduBody, int rizirBody)
{
    GameStorage* stockpile = GetStockpileStorage();
    GameStorage* carrier = GetCarrierStorage();
    if (!stockpile || !carrier)
        return;
    constexpr int kBodies = 4;
    for (const int body : {roriduBody, rizirBody}) {
        const int n = std::min(stockpile->GetItemCount(body), kBodies - carrier->GetItemCount(body));
        // What the carrier refuses stays in the stockpile.
        if (n > 0)
            carrier->TransferItem(stockpile, body, n);
    }
}

void VHPlayer::LoadAllCargoByScript()
{
    Framework* framework = GetFramework();
    qlr::ScriptModule* module = framework ? framework->m_gameModule : nullptr;
    const qlr::Variable* roridu = module ? module->GetVariable("bodyRoridu") : nullptr;
    const qlr::Variable* rizir = module ? module->GetVariable("bodyRizir") : nullptr;
    if (!roridu || !rizir) {
        qlr::LogSeamF(3, "!!! LoadAllCargo: the game script names no bodyRoridu and bodyRizir");
        return;
    }
    LoadAllCargo(roridu->value.i, rizir->value.i);
}

void VHPlayer::SetStrategySpeedMultiplier(float multiplier)
{
    m_requestedSpeedMultiplier = multiplier;
    m_speedMultiplier = m_requestedSpeedMultiplier;
}

void VHPlayer::BuildAssemblies(const std::vector<ContentRow>& rows)
{
    if (m_id == 0)
        return;
    ClearAssemblies();
    for (size_t position = 0; position < rows.size(); ++position) {
        if (rows[position].contentType != 1)
            continue;
        const int kind = KindOfItem(rows[position].item);
        if (kind == 0)
            continue;
        if (m_assemblies.size() + 2 >= MaxAssemblies) {
            qlr::LogSeamF(3, "!!! Player \"%s\": no more than %u assemblies", m_name.c_str(), MaxAssemblies);
            break;
        }
        std::unique_ptr<game::EntityBasic> record = MakeUnitRecord(kind, rows[position].item);
        record->SetKind(kind);
        record->SetSlot(unsigned(position));
        record->SetResurrectItem(ItemRowOf(rows[position].item));
        record->SetPlayer(this);
        // The kind's template, with the tank of its default style.
        record->SetDescriptorByKind();
        m_assemblies.push_back(std::move(record));
    }
    auto mirror = std::make_unique<game::CarrierMirrorBasic>();
    mirror->SetSlot(unsigned(m_assemblies.size()));
    mirror->SetPlayer(this);
    m_assemblies.push_back(std::move(mirror));
    std::unique_ptr<game::EntityBasic> barque = MakeUnitRecord(game::EntityBasic::KindBarque, -1);
    barque->SetKind(game::EntityBasic::KindBarque);
    barque->SetSlot(unsigned(m_assemblies.size()));
    barque->SetPlayer(this);
    m_assemblies.push_back(std::move(barque));
    UpdateMirror();
}


std::string VHPlayer::DescribeUnitList() const
{
    std::string text;
    for (const auto& record : m_assemblies) {
        char entry[96];
        // The mirror holds what it last took from the record it follows.
        const game::EntityBasic* target = record->IsMirror() ? record->GetMirrored() : nullptr;
        if (record->IsMirror()) {
            std::snprintf(entry, sizeof entry, "%s%d:mirror of %d", text.empty() ? "" : " ", record->GetSlotIndex(),
                          target ? target->GetSlotIndex() : -1);
            text += entry;
            continue;
        }
        std::snprintf(entry, sizeof entry, "%s%d:%d/%x/%x/%.3f", text.empty() ? "" : " ", record->GetSlotIndex(),
                      record->GetKind(), record->GetFlags(), record->GetUpgradeFlags(), double(record->GetHealth()));
        text += entry;
        // Its equipment slots: the slot types its kind gives, and by slot
        // each equipped item with its class (a class is kept, and saved,
        // after its item went).
        const game::ItemEquip& equip = record->GetEquip();
        std::string slots, items;
        for (int slot = 0; slot < game::ItemEquip::SlotCount; ++slot) {
            if (const CItemEquipTemplate* definition = equip.definitions[slot])
                slots += (slots.empty() ? "" : ",") + std::to_string(definition->ID);
            if (equip.equipped[slot] != -1 || equip.itemClass[slot] != 0)
                items += (items.empty() ? "" : ",") + std::to_string(slot) + ":" + std::to_string(equip.equipped[slot]) +
                         ":" + std::to_string(equip.itemClass[slot]);
        }
        text += "/slots=" + slots + "/items=" + items;
    }
    return text;
}

std::vector<VHPlayer::ContentRow> VHPlayer::ReadContentRows(const DataTemplateStore* store)
{
    std::vector<ContentRow> rows;
    const CEntityContentTemplateList* list = store ? store->GetEntityContentList() : nullptr;
    if (!list)
        return rows;
    for (const CEntityContentTemplate* record : list->GetRecords()) {
        if (!record || record->ID == -1)
            continue;
        ContentRow row;
        row.contentType = record->ContentRef && record->ContentRef->ID != -1 ? record->ContentRef->TemplateId : 0;
        row.item = record->ItemRef && record->ItemRef->ID != -1 ? record->ItemRef->ID : record->Item;
        rows.push_back(row);
    }
    return rows;
}

void VHPlayer::ClearAssemblies()
{
    DetachCarrierNaval();
    m_assemblies.clear();
    m_currentAssembly = nullptr;
}

game::EntityBasic* VHPlayer::GetAssembly(unsigned slot) const
{
    return slot < m_assemblies.size() ? m_assemblies[slot].get() : nullptr;
}

game::EntityBasic* VHPlayer::GetCarrierBasic()
{
    return GetAssembly(0);
}

game::EntityBasic* VHPlayer::GetMirror() const
{
    return m_assemblies.size() >= 10 ? m_assemblies[MirrorSlot].get() : nullptr;
}

game::EntityBasic* VHPlayer::GetBarqueBasic() const
{
    return m_assemblies.size() > 10 ? m_assemblies[BarqueSlot].get() : nullptr;
}

void VHPlayer::SpawnBarque()
{
    // A barque that lies idle when it appears sets off for the carrier; one
    // already under way (a saved game's) keeps its course.
    if (game::EntityBasic* barque = GetBarqueBasic())
        if (barque->SpawnEntity(qlr::Matrix43(true), false, false, false, false))
            if (auto* naval = dynamic_cast<game::BarqueBasic*>(barque); naval && naval->IsIdle())
                naval->SendToCarrier();
    m_switches[SwitchBarqueSent] = 1;
}

float VHPlayer::EstimateBarqueArrivalTime() const
{
    const auto* barque = dynamic_cast<const game::NavalBasic*>(GetBarqueBasic());
    return barque ? barque->GetRemainingTravelTime() : 0.0f;
}

qlr::Entity* VHPlayer::GetCarrier() const
{
    if (const game::EntityBasic* record = GetAssembly(0))
        if (record->GetEntity())
            return record->GetEntity();
    return m_carrier;
}

void VHPlayer::RequestDock(game::GameEntity* unit)
{
    auto* interactive = dynamic_cast<game::InteractiveEntity*>(unit);
    if (!interactive)
        return;
    if (game::InteractiveEntity* building = interactive->m_servicingBuilding.Get()) {
        building->RequestDock(unit);
        return;
    }
    if (auto* carrier = dynamic_cast<game::InteractiveEntity*>(GetCarrier()))
        carrier->RequestDock(unit);
}

void VHPlayer::RequestUndock(game::GameEntity* unit, unsigned)
{
    if (auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier()))
        carrier->RequestUnitDeploy(dynamic_cast<game::InteractiveEntity*>(unit));
}

void VHPlayer::UpdateMirror()
{
    game::EntityBasic* carrier = GetAssembly(0);
    for (auto& record : m_assemblies)
        if (record->IsMirror() && record.get() != carrier)
            static_cast<game::CarrierMirrorBasic*>(record.get())->Mirror(carrier);
}

int VHPlayer::GetUnitCountMax(int kind) const
{
    return int(std::count_if(m_assemblies.begin(), m_assemblies.end(),
                             [kind](const auto& record) { return record->GetKind() == kind; }));
}

int VHPlayer::GetUnitCountCurrent(int kind) const
{
    return int(std::count_if(m_assemblies.begin(), m_assemblies.end(), [kind](const auto& record) {
        return record->GetKind() == kind && record->IsDeployable();
    }));
}

int VHPlayer::AddUnit(int kind)
{
    if (!GetCarrier())
        return 0;
    for (auto& record : m_assemblies)
        if (record->GetKind() == kind && !record->IsMirror() && record->IsDestroyed()) {
            record->Revive();
            return 1;
        }
    return 0;
}

game::EntityBasic* VHPlayer::GetCarrierBasicObject()
{
    return game::EntityBasicClass::Hand(GetCarrierBasic());
}

GameStorage* VHPlayer::GetCarrierStorageObject() const
{
    return GameStorageClass::Hand(GetCarrierStorage());
}

GameStorage* VHPlayer::GetStockpileStorageObject() const
{
    return GameStorageClass::Hand(GetStockpileStorage());
}

GameStorage* VHPlayer::GetBarqueStorageObject() const
{
    return GameStorageClass::Hand(GetBarqueStorage());
}

GameProduction* VHPlayer::GetProductionObject() const
{
    return GameProductionClass::Hand(GetProduction());
}

namespace {

// The side's stockpile moved into its carrier storage, later in the frame;
// the side withdraws the call when it goes first.
class StockToCarrierCall : public qlr::ActionBase {
public:
    explicit StockToCarrierCall(VHPlayer& player) : m_player(player) {}
    void Call() override { m_player.MoveStockToCarrier(); }

private:
    VHPlayer& m_player;
};

} // namespace

void VHPlayer::StockToCarrier()
{
    GameSession* game = GetGame();
    qlr::CallQueue* calls = game ? game->GetDeferredCalls() : nullptr;
    if (!calls || !calls->AddCall(new StockToCarrierCall(*this), this, false))
        MoveStockToCarrier();
}

void VHPlayer::MoveStockToCarrier()
{
    GameStorage* stockpile = GetStockpileStorage();
    GameStorage* carrier = GetCarrierStorage();
    if (!stockpile || !carrier)
        return;
    // The counts as they stand before the first move.
    std::vector<std::pair<int, int>> entries;
    for (std::size_t i = 0; i < stockpile->GetEntryCount(); ++i)
        entries.emplace_back(stockpile->GetEntryItem(i), stockpile->GetEntry(i).count);
    for (const auto& [item, count] : entries)
        carrier->TransferItem(stockpile, item, count);
}

game::EntityBasic* VHPlayer::GetAssemblyObject(int slot)
{
    return slot < 0 ? nullptr : game::EntityBasicClass::Hand(GetAssembly(unsigned(slot)));
}

int VHPlayer::GetAssemblyIndex(const game::EntityBasic* record) const
{
    for (size_t i = 0; record && i < m_assemblies.size(); ++i)
        if (m_assemblies[i].get() == record)
            return int(i);
    return -1;
}

void VHPlayer::GetAssemblies(qlr::IVariable** args, qlr::Variable* result)
{
    // The Roridu and Rizir slots: positions 1 to 8.
    std::vector<qlr::Instance*> records;
    for (unsigned slot = 1; slot < MirrorSlot && slot < m_assemblies.size(); ++slot) {
        game::EntityBasic* record = game::EntityBasicClass::Hand(m_assemblies[slot].get());
        if (!record)
            break;
        records.push_back(record);
    }
    game::ScriptInstanceArray::Answer(args, result, records);
}

void VHPlayer::OverrideAssembly(qlr::Entity* unit, int slot)
{
    if (!unit) {
        qlr::LogSeamF(4, "!!! OverrideAssembly(pEntity==NULL); Attempt to call override with NULL :-P");
        return;
    }
    auto* entity = dynamic_cast<game::InteractiveEntity*>(unit);
    if (!entity)
        return;
    if (entity->IsCarrierUnit()) {
        qlr::LogSeamF(4,
                      "!!! OverrideAssembly(pEntity->GetSlot()==%d iSlot==%d); Attempt to call override on carrier "
                      "unit :-P",
                      entity->GetCarrierIndex(), slot);
        return;
    }
    game::EntityBasic* record = slot < 0 ? nullptr : GetAssembly(unsigned(slot));
    if (!record)
        return;
    game::EntityBasic* own = entity->GetOwner();
    VHPlayer* owner = own ? dynamic_cast<VHPlayer*>(own->GetPlayer()) : nullptr;
    if (!owner)
        owner = this;
    const bool wasCurrent = owner->GetCurrentUnit() == unit;
    if (wasCurrent)
        owner->SetCurrentObject(nullptr, true, false, false);
    if (!record->IsDestroyed()) {
        // The slot's present unit goes without the record.
        game::InteractiveEntity* present = record->GetEntity();
        if (present && present != entity && present->GetOwner() == record)
            present->SetOwner(nullptr);
        record->Unbind();
    }
    if (own && own != record) {
        game::EntityBasic::Saved values = own->GetSaved();
        values.kind = record->GetKind();
        record->Take(values);
    }
    record->Adopt(entity);
    if (wasCurrent)
        owner->SetCurrentObject(unit, true, false, false);
}

bool VHPlayer::AddToGroup(game::InteractiveEntity* unit)
{
    if (!unit || std::find(m_group.begin(), m_group.end(), unit) != m_group.end())
        return false;
    if (m_group.size() >= MaxGroup) {
        qlr::LogSeamF(3, "!!! Player \"%s\": group full (%u units), unit not added", m_name.c_str(), MaxGroup);
        return false;
    }
    m_group.push_back(unit);
    const SessionMenus* menus = GameAs<SessionMenus>();
    if (menus && menus->IsLoadingGame())
        return true;
    game::EntityBasic* record = unit->GetOwner();
    if (record)
        record->SetFlags(RecordInGroup);
    if (!record || !record->IsDummy())
        if (auto* marker = dynamic_cast<game::GameEntity*>(unit->GetMarker()))
            marker->SetEventFlags(GroupMarkerEvent);
    return true;
}

void VHPlayer::RemoveFromGroup(game::InteractiveEntity* unit)
{
    if (!unit || std::find(m_group.begin(), m_group.end(), unit) == m_group.end())
        return;
    // The last member takes its place.
    *std::find(m_group.begin(), m_group.end(), unit) = m_group.back();
    m_group.pop_back();
    if (game::EntityBasic* record = unit->GetOwner())
        record->ClearFlags(RecordInGroup);
    if (game::EntityBasic* mirror = GetMirror(); mirror && mirror->GetEntity() == unit)
        mirror->ClearFlags(RecordInGroup);
    if (auto* marker = dynamic_cast<game::GameEntity*>(unit->GetMarker()))
        marker->ClearEventFlags(GroupMarkerEvent);
}

int VHPlayer::AnyIslandChangingType(const std::vector<IslandModel*>& islands) const
{
    int count = 0;
    for (const IslandModel* island : islands)
        if (island && island->GetOwner() == this && island->IsChangingType())
            ++count;
    return count;
}

int VHPlayer::AnyIslandChangingTypeOfGame() const
{
    IslandDirectory* directory = IslandDirectory::OfGame();
    std::vector<IslandModel*> islands;
    for (int area = 0; directory && area < directory->GetNumIslands(); ++area)
        islands.push_back(directory->GetIsland(area));
    return AnyIslandChangingType(islands);
}

void VHPlayer::SelectStockpile(IslandModel* island)
{
    IslandDirectory* directory = IslandDirectory::OfGame();
    if (island) {
        if (island->GetOwner() != static_cast<IslandOwner*>(this)) {
            const auto* owner = dynamic_cast<const VHPlayer*>(island->GetOwner());
            qlr::LogSeamF(3, "!!! Cannot set stockpile for player \"%s\" to island which belongs to \"%s\" !",
                          m_name.c_str(), owner ? owner->GetNameText() : "");
            return;
        }
        if (IsControlled()) {
            if (RadioProtocol* radio = directory ? directory->GetRadio() : nullptr)
                radio->QueueMessage(RadioProtocol::StockpileSet);
        } else if (!directory || island != directory->GetCurrentIsland()) {
            island->OnConcealed();
        }
    }
    qlr::Instance* campaign = GetCampaign();
    if (m_stockpile && m_stockpile != island) {
        m_stockpile->SetStockpileMark(false);
        if (campaign && !island) {
            static ScriptEvent onLost("OnStockpileLost");
            onLost.Raise(campaign, m_stockpile->GetEntity(), GetScriptObject());
        }
    }
    if (campaign && island) {
        static ScriptEvent onSet("OnStockpileSet");
        onSet.Raise(campaign, island->GetEntity(), GetScriptObject());
    }
    m_stockpile = island;
    // A barque on its way to the stockpile turns to the new one.
    if (auto* barque = dynamic_cast<game::BarqueBasic*>(GetBarqueBasic());
        barque && island && barque->GetBarqueState() == game::BarqueBasic::ToStockpile)
        barque->SendToStockpile();
    if (island)
        island->SetStockpileMark(true);
    PlayerGameState::Get().MarkStrategyDirty();
}

qlr::Instance* VHPlayer::GetStockpileObject() const
{
    return m_stockpile ? m_stockpile->GetEntity() : nullptr;
}

void VHPlayer::SelectStockpileObject(qlr::Instance* island)
{
    // None gives the stockpile up; an object that stands for no island
    // changes nothing.
    IslandModel* chosen = IslandModel::OfEntity(island);
    if (island && !chosen)
        return;
    SelectStockpile(chosen);
}

float VHPlayer::GetDistanceToStockPile(const qlr::Vector3& position) const
{
    if (!m_stockpile)
        return 0.0f;
    const auto* entity = dynamic_cast<const qlr::Entity*>(m_stockpile->GetEntity());
    const qlr::Vector3 at = entity ? entity->IGetTranslation() : m_stockpile->GetPosition();
    const qlr::Vector3 d = at - position;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

IslandModel* VHPlayer::GetCurrentIsland() const
{
    const game::EntityBasic* carrier = GetAssembly(0);
    IslandDirectory* directory = IslandDirectory::OfGame();
    if (!carrier || !directory)
        return nullptr;
    const int area = directory->FindNearestIsland2D(carrier->GetCenter().x, carrier->GetCenter().y);
    return area < 0 ? nullptr : directory->GetIsland(area);
}

qlr::Instance* VHPlayer::GetCurrentIslandObject() const
{
    const IslandModel* island = GetCurrentIsland();
    return island ? island->GetEntity() : nullptr;
}

bool VHPlayer::IsCarrierAtCurrentIsland() const
{
    const game::EntityBasic* record = GetAssembly(0);
    IslandDirectory* directory = IslandDirectory::OfGame();
    const IslandModel* current = directory ? directory->GetCurrentIsland() : nullptr;
    return GetCarrier() && record && current && record->GetIsland() == current->GetArea();
}

void VHPlayer::AddMinedResources(float amount)
{
    m_production->AddMinedResources(amount);
}

void VHPlayer::CreateAIPlayer()
{
    m_ai = std::make_unique<Player>(m_name.c_str(), std::uint8_t(IsControlled() ? 1 : 0), static_cast<void*>(this));
    m_ai->SetColor(GetColor(0));
}

void VHPlayer::SetCurrentUnit(qlr::Entity* unit)
{
    qlr::Entity* previous = m_current.Get();
    if (unit == previous)
        return;
    m_previous = m_current;
    m_current = qlr::EntityRef(unit);
    m_readout.RequestRefresh();
    // The controlled side's units leave and take direct control with the
    // choice: the unit that takes it announces its HUD panel.
    if (!IsControlled())
        return;
    if (auto* left = dynamic_cast<game::Unit*>(previous)) {
        left->OnControlReleased();
        left->LeaveControl();
    }
    if (auto* taken = dynamic_cast<game::Unit*>(unit)) {
        taken->EnterControl();
        taken->OnControlTaken();
    }
}

void VHPlayer::SetLockedTarget(qlr::Entity* target)
{
    m_locked = target;
    m_lockPhase = target ? 2 : 0;
    m_lockTimer = 0.0f;
}

void VHPlayer::SetWaypoint(const char* name, const char* entityName)
{
    m_waypointName = name ? name : "";
    m_waypointEntity = entityName ? entityName : "";
}

void VHPlayer::SetNextWaypoint(const char* name, qlr::Entity* entity)
{
    const char* waypoint = name ? name : "";
    if (!entity) {
        qlr::LogSeamF(4, "!!! Trying to set waypoint \"%s\" with entity == NULL !", waypoint);
        return;
    }
    const char* entityName = entity->GetName();
    SetWaypoint(waypoint, entityName);
    if (!entityName || !*entityName) {
        const qlr::Class* cls = entity->GetClass();
        qlr::LogSeamF(3, "!!! Trying to set waypoint \"%s\" on unnnamed entity of type \"%s\" !", waypoint,
                      cls && cls->GetName() ? cls->GetName() : "");
    }
}

game::InteractiveEntity* VHPlayer::GetActiveUnit(unsigned index) const
{
    return index < m_activeUnits.size() ? m_activeUnits[index] : nullptr;
}

void VHPlayer::OnEntityActivated(game::InteractiveEntity* entity, bool takeUpgrades)
{
    if (!entity)
        return;
    if (game::EntityBasic* record = entity->GetOwner(); record && takeUpgrades)
        record->AddUpgradeFlags(m_upgradeFlags);
    // Kept in the order they became active, so that every walk over them
    // runs the same way each run.
    if (std::find(m_activeEntities.begin(), m_activeEntities.end(), entity) != m_activeEntities.end())
        return;
    m_activeEntities.push_back(entity);
    if (entity->IsUnit())
        m_activeUnits.push_back(entity);
}

void VHPlayer::DropFromActive(game::InteractiveEntity* entity)
{
    Forget(m_activeEntities, entity);
    Forget(m_activeUnits, entity);
}

void VHPlayer::OnEntityRemoved(qlr::Entity* removed, bool deleted, bool running)
{
    auto* entity = dynamic_cast<game::InteractiveEntity*>(removed);
    if (entity) {
        Forget(m_captureQueue, removed);
        if (std::find(m_activeEntities.begin(), m_activeEntities.end(), entity) != m_activeEntities.end()) {
            if (deleted && running) {
                static ScriptEvent onDeleted("OnDeleted");
                onDeleted.Raise(entity);
            }
            DropFromActive(entity);
        }
        if (deleted)
            RemoveFromGroup(entity);
        const unsigned serial = removed->GetSerial();
        if (m_previous.GetSerial() == serial)
            m_previous = qlr::EntityRef();
        if (m_capturing.GetSerial() == serial)
            m_capturing = qlr::EntityRef();
        if (deleted && m_current.GetSerial() == serial) {
            m_readout.Reset();
            m_current = qlr::EntityRef();
        }
        if (deleted) {
            if (m_currentAssembly && m_currentAssembly == entity->GetOwner() && !m_currentAssembly->SurvivesEntity())
                m_currentAssembly = nullptr;
            if (m_actor.GetSerial() == serial)
                m_actor = qlr::EntityRef();
            if (m_boarded.GetSerial() == serial)
                m_boarded = qlr::EntityRef();
        }
        game::EntityBasic* carrier = GetAssembly(0);
        if (carrier && !carrier->IsMirror() && carrier->GetEntity() == entity) {
            if (deleted) {
                DetachCarrierNaval();
                carrier->Adopt(nullptr);
            }
            UpdateMirror();
        }
        if (m_lockCandidate == removed)
            m_lockCandidate = nullptr;
        if (m_announced == removed)
            m_announced = nullptr;
        if (m_locked == removed)
            SetLockedTarget(nullptr);
        if (m_nearest == removed)
            m_nearest = nullptr;
    }
    if (m_hover == removed)
        m_hover = nullptr;
}

void VHPlayer::OnKill(qlr::Entity* victim, bool networked)
{
    auto* entity = dynamic_cast<game::GameEntity*>(victim);
    if (entity && entity->IsUnit())
        m_score.AddKill(networked);
}

void VHPlayer::OnUnitLost(qlr::Entity* unit, bool networked)
{
    auto* entity = dynamic_cast<game::GameEntity*>(unit);
    if (entity && entity->IsUnit())
        m_score.AddLoss(networked);
}

void VHPlayer::CreditKill(game::UnitOwner*, game::GameEntity* victim)
{
    if (victim)
        OnKill(victim, victim->IsOnServer() || victim->IsOnClient());
}

void VHPlayer::NoteEntityLost(game::GameEntity* entity)
{
    if (entity)
        OnUnitLost(entity, entity->IsOnServer() || entity->IsOnClient());
}

namespace {

// What the readout shows of an entity the game has built so far.
UnitReadings ReadingsOf(qlr::Entity* current)
{
    UnitReadings readings;
    if (auto* entity = dynamic_cast<game::GameEntity*>(current)) {
        readings.health = entity->GetHealth();
        readings.energy = entity->GetFuel();
    }
    return readings;
}

} // namespace

void VHPlayer::Update(float slice, float worldSlice, bool networkClient)
{
    ++m_updates;
    ApplyWaypoint();
    m_speedMultiplier = m_requestedSpeedMultiplier;
    if (!networkClient) {
        qlr::Entity* current = m_current.Get();
        const UnitReadings readings = ReadingsOf(current);
        m_readout.Refresh(current ? &readings : nullptr);
        if (m_currentAssembly)
            CheckAssemblyAction();
    }
    if (m_production->Update(slice) > 0)
        if (const GameProductionItem* item = m_production->GetItem(m_production->GetLastDelivered()))
            qlr::LogSeamF(0, "Production: %s produced %s", m_name.c_str(), item->GetName());
    if (worldSlice != 0.0f) {
        const auto started = std::chrono::steady_clock::now();
        for (auto& record : m_assemblies)
            if (!record->IsMirror())
                record->Update(worldSlice);
        m_recordsProcessMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        ++m_recordsProcessFrames;
    }
    m_hoverTimer += worldSlice;
    if (m_hoverTimer > 0.2f) {
        if (IsControlled())
            UpdateCursorMode();
        m_hoverTimer -= 0.2f;
    }
    // The follow runs only while a delay is set: once it has run out the
    // camera moves once, not every frame after (the map stays where the
    // player scrolls it).
    if (m_followDelay > 0.0f)
        UpdateCameraFollow(slice);
}

std::vector<game::InteractiveEntity*> VHPlayer::RemoveForeignUnits()
{
    m_actor = qlr::EntityRef();
    std::vector<game::InteractiveEntity*> foreign;
    for (game::InteractiveEntity* unit : m_activeUnits)
        if (!unit->GetOwner() || unit->GetOwner()->GetPlayer() != this)
            foreign.push_back(unit);
    return foreign;
}

void VHPlayer::ReleaseWorld()
{
    m_waypointEntity.clear();
    m_captureQueue.clear();
    m_activeUnits.clear();
    m_activeEntities.clear();
}

void VHPlayer::Shutdown()
{
    ReleaseWorld();
    ClearAssemblies();
    m_hover = nullptr;
    m_waypointName.clear();
    m_waypointEntity.clear();
    m_group.clear();
    m_current = m_previous = m_actor = m_boarded = m_capturing = qlr::EntityRef();
    m_carrier = nullptr;
}

void VHPlayer::DropCarrierLinks()
{
    // The carrier goes with the world, and with it the selection of it.
    if (qlr::Entity* carrier = GetCarrier(); carrier && m_current.Get() == carrier) {
        m_readout.Reset();
        m_current = qlr::EntityRef();
    }
    DetachCarrierNaval();
    m_carrier = nullptr;
    // The units go with the world; their records stay the side's.
    for (auto& record : m_assemblies)
        record->Adopt(nullptr);
    UpdateMirror();
    ReleaseWorld();
    PlayerWorldSteps::Get().DropCarrierLinks(m_id);
}

void VHPlayer::PrepareStatistics()
{
    m_statistics = true;
    PlayerWorldSteps::Get().PrepareStatistics(m_id);
}

void VHPlayer::ReleaseStatistics()
{
    m_statistics = false;
    PlayerWorldSteps::Get().ReleaseStatistics(m_id);
}

void VHPlayer::ReadyUnits()
{
    PlayerWorldSteps::Get().ReadyUnits(m_id);
}

void VHPlayer::RefreshIslandLinks()
{
    PlayerWorldSteps::Get().RefreshIslandLinks(m_id);
}

void VHPlayer::SpawnStartUnits()
{
    if (!m_carrier)
        m_carrier = m_startCarrier;
    AttachCarrierNaval();
    if (IsLocalOwner() && !m_current.Get())
        if (qlr::Entity* carrier = GetCarrier())
            SetCurrentObject(carrier, true, false, false);
    PlayerWorldSteps::Get().SpawnStartUnits(m_id);
}

void VHPlayer::AttachCarrierNaval()
{
    auto* record = dynamic_cast<game::NavalBasic*>(GetCarrierBasic());
    if (!record || record->IsMirror() || record->GetKind() != game::EntityBasic::KindCarrier || !record->GetEntity())
        return;
    if (m_carrierNaval && &m_carrierNaval->GetRecord() != record)
        DetachCarrierNaval();
    if (!m_carrierNaval)
        m_carrierNaval = std::make_unique<game::NavalRecordUnit>(*record);
    record->SetNavalUnit(m_carrierNaval.get());
}

void VHPlayer::DetachCarrierNaval()
{
    if (!m_carrierNaval)
        return;
    game::EntityBasic& record = m_carrierNaval->GetRecord();
    if (record.GetNavalUnit() == m_carrierNaval.get())
        record.SetNavalUnit(nullptr);
    m_carrierNaval.reset();
}

void VHPlayer::ClearWaypoint()
{
    m_waypointName.clear();
    m_waypointEntity.clear();
    // The HUD's marker is the controlled side's: another side's clear
    // leaves it, as another side's waypoint never set it.
    if (IsControlled())
        PlayerWaypointMarkers::Get().ClearWaypoint(m_id);
}

void VHPlayer::WriteNetName(qlr::PacketSerializeOutputAdapter& out) const
{
    out.WriteString(qlr::CStr(m_name.c_str()));
}

bool VHPlayer::ReadNetName(qlr::PacketSerializeInputAdapter& in)
{
    qlr::String name;
    if (!in.ReadString(name))
        return false;
    SetName(name.cstr());
    return true;
}

void VHPlayer::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteString(qlr::CStr(m_name.c_str()));
    out.WriteInt32(int(m_id));
    out.WriteUInt32(m_upgradeFlags);
    for (std::uint8_t value : m_switches)
        out.WriteBool(value != 0);
    out.WriteUInt32(m_reserved);
    m_score.Write(out);
    out.WriteUInt8(qlr::uchar(m_assemblies.size()));
    for (const auto& record : m_assemblies)
        record->Write(out);
    m_stockpileStorage->Write(out);
    m_carrierStorage->Write(out);
    m_barqueStorage->Write(out);
    m_production->Write(out);
    out.WriteUInt8(AreaOf(m_stockpile));
    out.WriteUInt8(AreaOf(m_secondIsland));
    for (const qlr::Entity* reference : {m_actor.Get(), m_boarded.Get(), m_capturing.Get(), m_current.Get(), m_incoming})
        WriteRecordEntity(out, reference);
    out.WriteUInt32(m_currentAssembly ? m_currentAssembly->GetSlot() : 0xFFFFFFFFu);
    out.WriteBool(m_strategicAI != nullptr);
    if (m_strategicAI)
        m_strategicAI->Write(out);
    out.WriteFloat(m_skill);
    out.WriteUInt32(std::uint32_t(m_behavior));
    out.WriteUInt32(std::uint32_t(m_group.size()));
    for (const game::InteractiveEntity* member : m_group)
        WriteRecordEntity(out, member);
    const bool waypoint = !m_waypointEntity.empty();
    out.WriteBool(waypoint);
    if (waypoint) {
        out.WriteString(qlr::CStr(m_waypointName.c_str()));
        out.WriteString(qlr::CStr(m_waypointEntity.c_str()));
    }
}

bool VHPlayer::Read(qlr::SerializeInputAdapter& in, IslandLookup islands, void* context)
{
    auto refuse = [this](const char* why) {
        qlr::LogSeamF(3, "!!! Player \"%s\" not loaded: %s", m_name.c_str(), why);
        return false;
    };
    const char* name = in.ReadString();
    const std::string loadedName = name ? name : "";
    in.ReadInt32();
    const std::uint32_t upgradeFlags = in.ReadUInt32();
    std::uint8_t switches[SwitchCount];
    for (std::uint8_t& value : switches)
        value = in.ReadBool() ? 1 : 0;
    const std::uint32_t reserved = in.ReadUInt32();
    // A record written before the score was saved has none: the side's
    // score stays as it is.
    PlayerScore score = m_score;
    if (PlayerScore::IsRecordNext(in) && !score.Read(in))
        return refuse("its score record is broken");
    const unsigned count = in.ReadUInt8();
    if (in.HasReadError())
        return refuse("the record ends early");
    // Records carry no length: a count past the list cannot be skipped.
    if (count > m_assemblies.size())
        return refuse("it holds more assemblies than the side has");
    std::vector<game::EntityBasic::Saved> records(count);
    for (unsigned i = 0; i < count; ++i)
        if (!game::EntityBasic::Read(in, records[i]) || records[i].kind != m_assemblies[i]->GetKind())
            return refuse("an assembly record does not fit its slot");
    auto stockpileStorage = std::make_unique<GameStorage>(GameStorage::KindStockpile, this);
    auto carrierStorage = std::make_unique<CarrierStorage>(this);
    auto barqueStorage = std::make_unique<GameStorage>(GameStorage::KindBarque, this);
    const std::pair<GameStorage*, const char*> storages[3] = {
        {stockpileStorage.get(), "stockpile"}, {carrierStorage.get(), "carrier"}, {barqueStorage.get(), "barque"}};
    for (const auto& [storage, kind] : storages) {
        if (GameStorage::IsOlderRecord(in))
            return refuse((std::string("its ") + kind + " storage record comes from an older build").c_str());
        if (!storage->Read(in))
            return refuse((std::string("its ") + kind + " storage record is broken").c_str());
    }
    auto production = std::make_unique<GameProduction>(DataTemplateStore::GetInstance());
    if (GameProduction::IsOlderRecord(in))
        return refuse("its production record comes from an older build");
    if (!production->Read(in))
        return refuse("its production record is broken");
    const std::uint8_t stockpileArea = in.ReadUInt8();
    const std::uint8_t secondArea = in.ReadUInt8();
    qlr::Entity* references[5];
    for (qlr::Entity*& reference : references)
        reference = ReadRecordEntity(in);
    const std::uint32_t currentSlot = in.ReadUInt32();
    game::EntityBasic* currentAssembly = nullptr;
    if (currentSlot != 0xFFFFFFFFu) {
        for (const auto& record : m_assemblies)
            if (record->GetSlot() == currentSlot)
                currentAssembly = record.get();
        if (!currentAssembly)
            return refuse("the current assembly is no slot of the side");
    }
    std::unique_ptr<StrategicAI> strategicAI;
    if (in.ReadBool()) {
        strategicAI = std::make_unique<StrategicAI>();
        if (!strategicAI->Read(in))
            return refuse("the strategic AI record is broken");
    }
    const float skill = in.ReadFloat();
    const std::uint32_t behavior = in.ReadUInt32();
    const std::uint32_t groupCount = in.ReadUInt32();
    if (in.HasReadError())
        return refuse("the record ends early");
    if (groupCount > MaxGroup)
        return refuse("its group holds more units than a group can");
    std::vector<game::InteractiveEntity*> group;
    for (std::uint32_t i = 0; i < groupCount; ++i)
        group.push_back(dynamic_cast<game::InteractiveEntity*>(ReadRecordEntity(in)));
    std::string waypointName, waypointEntity;
    if (in.ReadBool()) {
        const char* first = in.ReadString();
        waypointName = first ? first : "";
        const char* second = in.ReadString();
        waypointEntity = second ? second : "";
    }
    if (in.HasReadError())
        return refuse("the record ends early");

    // Everything read: the side takes it.
    m_current = qlr::EntityRef();
    SetName(loadedName.c_str());
    m_upgradeFlags = upgradeFlags;
    std::memcpy(m_switches, switches, sizeof m_switches);
    m_reserved = reserved;
    m_score = score;
    for (unsigned i = 0; i < count; ++i)
        m_assemblies[i]->Take(records[i]);
    UpdateMirror();
    m_readout.SetOwner(this);
    m_stockpileStorage = std::move(stockpileStorage);
    m_carrierStorage = std::move(carrierStorage);
    m_barqueStorage = std::move(barqueStorage);
    m_production = std::move(production);
    m_production->SetTargetStorage(m_stockpileStorage.get());
    m_stockpile = stockpileArea == NoArea || !islands ? nullptr : islands(context, stockpileArea);
    m_secondIsland = secondArea == NoArea || !islands ? nullptr : islands(context, secondArea);
    m_actor = qlr::EntityRef(references[0]);
    m_boarded = qlr::EntityRef(references[1]);
    m_capturing = qlr::EntityRef(references[2]);
    m_current = qlr::EntityRef(references[3]);
    m_incoming = references[4];
    m_currentAssembly = currentAssembly;
    if (strategicAI) {
        m_strategicAI = std::move(strategicAI);
        RegisterStrategicAI();
    }
    m_skill = skill;
    m_behavior = int(behavior);
    m_group.clear();
    for (game::InteractiveEntity* member : group)
        AddToGroup(member);
    m_waypointName = waypointName;
    m_waypointEntity = waypointEntity;
    m_followDelay = 0.0f;
    return true;
}

void VHPlayer::RegisterHammerhead(qlr::Entity* hammerhead)
{
    if (hammerhead && !m_hammerhead.Get())
        m_hammerhead = qlr::EntityRef(hammerhead);
}

void VHPlayer::UnregisterHammerhead(const qlr::Entity* hammerhead)
{
    // Told by serial: a hammerhead lets go while it is being deleted.
    if (hammerhead && m_hammerhead.GetSerial() != 0 && hammerhead->GetSerial() == m_hammerhead.GetSerial())
        m_hammerhead = qlr::EntityRef();
}

void VHPlayer::StrikeMarkedTarget(const qlr::Vector3& position)
{
    qlr::Entity* target = m_strikeTarget.Get();
    if (!target)
        return;
    target->SetOrigin(position);
    m_strikeTarget = qlr::EntityRef();
}
