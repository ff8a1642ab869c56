#include "ZeveDed/Strategy/VHTeleControl.h"

#include <vector>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/PlayerOrders.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Strategy/TeleControlSession.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHTeleControlClass.h"
#include "ZeveDed/World/IslandDirectory.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "script/qlr_scriptvariable.h"

namespace {

using game::EntityBasic;

// The current unit takes part in the choice of these orders...
bool SelectsCurrent(int code)
{
    return (code >= 1 && code <= 4) || (code >= 9 && code <= 12);
}

// ...and the scripts hear these carried out on it.
bool ProcessesCurrent(int code)
{
    return code == 1 || code == 2 || (code >= 9 && code <= 12);
}

// A record the scripts may choose: in play (neither destroyed nor kept),
// and no dummy unless it can deploy.
bool MayTakePart(const EntityBasic& record)
{
    return record.IsAvailable() && (!record.IsDummy() || record.IsDeployable());
}

VHPlayer* CommandingPlayer()
{
    TeleControlSession* session = TeleControlSession::Get();
    return session ? session->GetTelePlayer() : nullptr;
}

RadioProtocol* Radio()
{
    IslandDirectory* directory = IslandDirectory::OfGame();
    return directory ? directory->GetRadio() : nullptr;
}

std::vector<EntityBasic*> RecordsOf(const VHPlayer& player)
{
    std::vector<EntityBasic*> records;
    for (unsigned slot = 0; slot < player.GetAssemblyCount(); ++slot)
        if (EntityBasic* record = player.GetAssembly(slot))
            records.push_back(record);
    return records;
}

// An entity as the scripts' object it is (the conversion moves the pointer
// to the entity's script instance).
qlr::Instance* AsObject(qlr::Entity* entity)
{
    return entity;
}

} // namespace

VHTeleControl* VHTeleControl::From(qlr::Instance* object)
{
    if (!object || !dynamic_cast<const VHTeleControlClass*>(object->GetClass()))
        return nullptr;
    return static_cast<VHTeleControl*>(object);
}

int VHTeleControl::RadioMessageOf(int code)
{
    switch (code) {
    case OrderRecall:
        return 74;
    case OrderLaunch:
        return 73;
    case OrderAssist:
        return 71;
    case OrderEmergency:
        return 75;
    case OrderOffensive:
        return 77;
    case OrderDefensive:
        return 78;
    case OrderHold:
        return 79;
    case OrderContinue:
        return 80;
    default:
        return -1;
    }
}

int VHTeleControl::Select(int code, bool highlight, bool mark)
{
    static ScriptEvent onBasicSelect("OnBasicSelect");
    VHPlayer* player = CommandingPlayer();
    qlr::Entity* current = player ? player->GetCurrentUnit() : nullptr;
    if (!current)
        return 0;
    const auto* currentUnit = dynamic_cast<const game::InteractiveEntity*>(current);
    const EntityBasic* currentRecord = currentUnit ? currentUnit->GetOwner() : nullptr;
    if (currentRecord && currentRecord->IsDummy() && !currentRecord->IsDeployable() && code != OrderRecall &&
        code != OrderLaunch)
        return 0;
    const std::vector<EntityBasic*> records = RecordsOf(*player);
    // One pass over the records; the scripts' answer for each unit offered.
    auto pass = [&](bool withCurrent, bool showChoice) {
        int count = 0;
        for (EntityBasic* record : records) {
            game::InteractiveEntity* unit = record->GetEntity();
            if (!unit || (unit->GetTraits() & game::InteractiveEntity::Wreck) != 0)
                continue;
            if (unit == current && !withCurrent)
                continue;
            if (!MayTakePart(*record))
                continue;
            const qlr::Variable* answer = onBasicSelect.Raise(this, AsObject(unit), AsObject(current), code);
            const bool chosen = answer && answer->value.GetInt() != 0;
            if (mark)
                chosen ? record->SetFlags(EntityBasic::Selected) : record->ClearFlags(EntityBasic::Selected);
            if (showChoice)
                unit->SetHighlight(chosen);
            if (chosen)
                ++count;
        }
        return count;
    };
    const int count = pass(SelectsCurrent(code), false);
    if (count > 0)
        return count;
    return pass(false, highlight);
}

void VHTeleControl::Process(int code, bool listedOnly)
{
    static ScriptEvent onBasicProcess("OnBasicProcess");
    VHPlayer* player = CommandingPlayer();
    if (!player)
        return;
    qlr::Entity* current = player->GetCurrentUnit();
    for (EntityBasic* record : RecordsOf(*player)) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (!unit || (unit == current && !ProcessesCurrent(code)))
            continue;
        if (listedOnly ? !record->IsListed() : !record->IsAvailable())
            continue;
        onBasicProcess.Raise(this, AsObject(unit), AsObject(current), code);
    }
}

void VHTeleControl::ProcessUnit(int code, qlr::Entity* unit)
{
    static ScriptEvent onBasicProcess("OnBasicProcess");
    VHPlayer* player = CommandingPlayer();
    if (!player || !unit)
        return;
    onBasicProcess.Raise(this, AsObject(unit), AsObject(player->GetCurrentUnit()), code);
}

bool VHTeleControl::CanOrder(int code)
{
    if (code != OrderAssist && code != OrderEmergency && code != OrderHold && code != OrderContinue)
        return false;
    return Select(code, false, false) > 0;
}

void VHTeleControl::Order(int code, bool execute, qlr::Entity* target)
{
    if (code < OrderMove || code > OrderContinue)
        return;
    Select(code, code == OrderAttack && execute, true);
    if (!execute)
        return;
    Process(code, false);
    Give(code, target);
}

void VHTeleControl::Give(int code, qlr::Entity* target)
{
    TeleControlSession* session = TeleControlSession::Get();
    VHPlayer* player = session ? session->GetTelePlayer() : nullptr;
    game::PlayerOrders* orders = session ? session->GetTeleOrders() : nullptr;
    if (!player || !orders)
        return;
    switch (code) {
    case OrderMove: {
        // To where the controlled entity points; nowhere to go without it.
        qlr::Entity* designated = session->GetTeleDesignatedEntity();
        if (!designated)
            return;
        orders->OrderMove(player, game::PlayerOrders::MoveToPoint, 0u, designated->GetOrigin());
        break;
    }
    case OrderAttack: {
        auto* victim = dynamic_cast<game::GameEntity*>(target);
        if (!victim)
            return;
        orders->OrderAttack(player, victim);
        break;
    }
    case OrderRecall:
        orders->OrderRecallSelected(player);
        break;
    case OrderLaunch:
        orders->OrderLaunchSelected(player);
        break;
    case OrderAssist:
        orders->OrderAssist(player);
        break;
    case OrderEmergency: {
        // At the current unit; no place for it without one.
        const qlr::Entity* current = player->GetCurrentUnit();
        if (!current)
            return;
        orders->OrderEmergency(player, current->GetOrigin());
        break;
    }
    case OrderOffensive:
        orders->OrderOffensive(player);
        break;
    case OrderDefensive:
        orders->OrderDefensive(player);
        break;
    case OrderHold:
        orders->OrderHold(player);
        break;
    case OrderContinue:
        orders->OrderContinue(player);
        break;
    default:
        return;
    }
    const int message = RadioMessageOf(code);
    if (RadioProtocol* radio = message >= 0 ? Radio() : nullptr)
        radio->QueueMessage(message);
}

void VHTeleControl::Move()
{
    Give(OrderMove, nullptr);
}

void VHTeleControl::Attack(qlr::Entity* target)
{
    Give(OrderAttack, target);
}

void VHTeleControl::Assist()
{
    Give(OrderAssist, nullptr);
}

void VHTeleControl::Emergency()
{
    Give(OrderEmergency, nullptr);
}

void VHTeleControl::Offensive()
{
    Give(OrderOffensive, nullptr);
}

void VHTeleControl::Defensive()
{
    Give(OrderDefensive, nullptr);
}

void VHTeleControl::Hold()
{
    Give(OrderHold, nullptr);
}

void VHTeleControl::Continue()
{
    Give(OrderContinue, nullptr);
}

bool VHTeleControl::HasDirectControl()
{
    TeleControlSession* session = TeleControlSession::Get();
    return session && session->HasTeleDirectControl();
}

bool VHTeleControl::IsInMap()
{
    TeleControlSession* session = TeleControlSession::Get();
    return session && session->IsTeleMapShown();
}

bool VHTeleControl::IsInAction()
{
    TeleControlSession* session = TeleControlSession::Get();
    return session && session->IsTeleActionShown();
}

void VHTeleControl::Map()
{
    TeleControlSession* session = TeleControlSession::Get();
    if (session && session->IsTeleActionShown() && GetCampaign())
        session->SwitchTeleView();
}

void VHTeleControl::Action()
{
    TeleControlSession* session = TeleControlSession::Get();
    if (session && session->IsTeleMapShown())
        session->SwitchTeleView();
}

void VHTeleControl::ContextMenu(bool on)
{
    if (TeleControlSession* session = TeleControlSession::Get())
        session->SetTeleContextMenu(on);
}

void VHTeleControl::AddAnnouncement(int kind, int id, const char* text, float idle)
{
    if (RadioProtocol* radio = Radio())
        radio->DefineMessage(kind, id, text, idle);
}

void VHTeleControl::AnnounceSingle(int id)
{
    if (RadioProtocol* radio = Radio())
        radio->QueueMessage(id);
}

void VHTeleControl::CreateMultipleAnnouncement(int a, int b)
{
    if (RadioProtocol* radio = Radio())
        radio->CreateMultipleAnnouncement(a, b);
}

bool VHTeleControl::ContainAnnouncement(int a, int b)
{
    RadioProtocol* radio = Radio();
    return radio && radio->ContainsAnnouncement(a, b);
}

void VHTeleControl::CancelAnnouncement(int a, int b)
{
    if (RadioProtocol* radio = Radio())
        radio->CancelAnnouncements(a, b);
}
