#include "ZeveDed/Session/SessionUnitRecords.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "datalib/generated/TemplateRecords.h"

namespace {

// The unit action that asks the server to let a unit leave its bay.
constexpr unsigned UnitActionSwitch = 7;

} // namespace

SessionUnitRecords::SessionUnitRecords(CGame& game) : m_game(game)
{
    game::UnitRecordSession::Install(this);
}

SessionUnitRecords::~SessionUnitRecords()
{
    if (game::UnitRecordSession::Get() == this)
        game::UnitRecordSession::Install(nullptr);
}

game::InteractiveEntity* SessionUnitRecords::SpawnUnit(game::EntityBasic& record, const qlr::Matrix43& at, bool exact,
                                                       unsigned flags, unsigned traits)
{
    int playerNumber = -1;
    for (unsigned i = 0; i < m_game.GetPlayerCount(); ++i)
        if (m_game.GetPlayer(i) && static_cast<game::UnitOwner*>(m_game.GetPlayer(i)) == record.GetPlayer())
            playerNumber = int(i);
    // The unit entity of the record's style: the one it holds, else the
    // default style of its template (whose Entity row names the class),
    // the template of its kind when it was given none (the barque's).
    int style = record.GetStyleId();
    const CEntityStyleTemplate* row = style < 0 ? record.GetEffectiveStyle() : nullptr;
    if (style < 0 && !row)
        if (const game::EntityTemplateDescriptor* kind =
                game::GetTemplateDescriptor(game::EntityBasic::TemplateOfKind(record.GetKind())))
            row = kind->GetDefaultStyleRow();
    if (row)
        style = row->ID;
    game::GameEntity* made = m_game.SpawnEntity(playerNumber, &record, at, style, exact, 0, flags, traits);
    auto* entity = dynamic_cast<game::InteractiveEntity*>(made);
    if (!entity || record.GetEntity() != entity)
        return nullptr;
    // A carrier takes its style as the carriers of a world's file do: the
    // style's rows, its model and its place among the game's units; its
    // record stays its side's.
    if (record.IsCarrier() && !entity->GetStyleInfo()) {
        game::UnitOwner* side = record.GetPlayer();
        entity->InitStyle(playerNumber, style, 0);
        record.BindPlayer(side);
        entity->ApplyModel(nullptr, 0);
        entity->RegisterWithGame();
    }
    return entity;
}

bool SessionUnitRecords::IsLoadingGame()
{
    return m_game.IsLoadingGame();
}

bool SessionUnitRecords::IsClient()
{
    return m_game.IsClient();
}

bool SessionUnitRecords::IsTimeWarp()
{
    return m_game.IsTimeWarp();
}

void SessionUnitRecords::SendUnitSwitch(game::GameEntity* unit)
{
    m_game.SendUnitSwitchRPC(UnitActionSwitch, unit, unsigned(-1));
}

void SessionUnitRecords::QueueRadio(int message)
{
    if (RadioProtocol* radio = m_game.GetRadio())
        radio->QueueMessage(message);
}

void SessionUnitRecords::RaiseAssemblyResurrect(game::EntityBasic& record)
{
    CampaignEvents::OnAssemblyResurrect(&record);
}

bool SessionUnitRecords::GetIslandCircle(qlr::Instance* island, const qlr::Vector3& near, qlr::Vector3& centre,
                                         float& radius)
{
    const IslandModel* found = nullptr;
    if (island) {
        for (int i = 0; i < m_game.GetNumIslands() && !found; ++i)
            if (const IslandModel* model = m_game.GetIsland(i); model && model->GetEntity() == island)
                found = model;
    } else {
        const int nearest = m_game.FindNearestIsland2D(near.x, near.y);
        found = nearest >= 0 ? m_game.GetIsland(nearest) : nullptr;
    }
    if (!found)
        return false;
    centre = found->GetPosition();
    radius = found->GetRadius();
    return true;
}
