#include "ZeveDed/FrontEnd/GameLiveFeedHost.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"
#include "ZeveDed/Entities/Items/Gear.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/Items/RizirHook.h"
#include "ZeveDed/Entities/Items/RoriduCapsule.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/World/IslandModel.h"
#include "datalib/generated/TemplateRecords.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/HudScreen.h"
#include "ZeveDed/HUD/LiveFeed.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Strategy/Objective.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "core/qlr_logseam.h"
#include "widgets/qlr_imagewidget.h"
#include "world/qlr_entity.h"

namespace frontend {

namespace {

CGame* FeedGame()
{
    return dynamic_cast<CGame*>(GetGame());
}

} // namespace

bool GameLiveFeedHost::IsTimeWarp() const
{
    const CGame* game = FeedGame();
    return game && game->IsTimeWarp();
}

int GameLiveFeedHost::GetTimeWarpState() const
{
    const CGame* game = FeedGame();
    const TimeWarpController* warp = game ? game->GetTimeWarpController() : nullptr;
    return warp ? warp->GetState() : 0;
}

float GameLiveFeedHost::GetTimeScale() const
{
    const CGame* game = FeedGame();
    const float scale = game ? game->GetTimeScale() : 1.0f;
    return scale > 0.0f ? scale : 1.0f;
}

bool GameLiveFeedHost::IsGameOver() const
{
    const CGame* game = FeedGame();
    return game && game->IsGameOver();
}

float GameLiveFeedHost::GetLinkNoise() const
{
    const CGame* game = FeedGame();
    const VHPlayer* player = game ? game->GetControlledPlayer() : nullptr;
    auto* unit = dynamic_cast<game::Unit*>(player ? player->GetCurrentUnit() : nullptr);
    if (!unit)
        return 0.0f;
    // A vehicle's signal fades over its style's margins around the
    // carrier's telemetry range; any other unit is in range or not.
    if (auto* vehicle = dynamic_cast<game::Vehicle*>(unit))
        return 1.0f - std::clamp(vehicle->GetVisibilityFactor(), 0.0f, 1.0f);
    return unit->IsInTelemetryRange(unit->GetOrigin()) ? 0.0f : 1.0f;
}

qlr::Widget* GameLiveFeedHost::GetFrameObjectiveText() const
{
    const HudScreen* hud = m_ui.GetHud();
    const HudFrame* frame = hud ? hud->GetFrame() : nullptr;
    return frame ? frame->GetCurrentObjective() : nullptr;
}

void GameLiveFeedHost::EnterActionView(bool enterFlag)
{
    if (const LiveFeed* feed = m_ui.FindLiveFeed())
        qlr::LogSeamF(0, "Live feed: over the whole screen after %.2f s", feed->GetAnimationTime());
    if (CGame* game = FeedGame())
        game->FinishSwitchToAction(enterFlag);
}

void GameLiveFeedHost::EnterMapView()
{
    if (const LiveFeed* feed = m_ui.FindLiveFeed())
        qlr::LogSeamF(0, "Live feed: in its corner after %.2f s", feed->GetAnimationTime());
    if (CGame* game = FeedGame())
        game->FinishSwitchToMap();
}

bool GameLiveFeedHost::IsRadarClick(int x, int y) const
{
    const CGame* game = FeedGame();
    const HudScreen* hud = m_ui.GetHud();
    const HudFrame* frame = hud ? hud->GetFrame() : nullptr;
    if (!game || !game->IsActionShown() || !m_ui.IsCursorMode() || !frame || !frame->IsShown())
        return false;
    const qlr::ImageWidget* radar = frame->GetRadarGround();
    if (!radar)
        return false;
    // Inside the radar's rectangle (edges included) and nearer its centre
    // than half its width.
    const qlr::Rect2D r = radar->GetPhysicalRect();
    const float px = float(x), py = float(y);
    if (px < r.x || py < r.y || px > r.x + r.width || py > r.y + r.height)
        return false;
    const float dx = px - (r.x + r.width * 0.5f), dy = py - (r.y + r.height * 0.5f);
    return dx * dx + dy * dy < (r.width * 0.5f) * (r.width * 0.5f);
}

void GameLiveFeedHost::DescribeSubject(LiveFeedSubject& subject) const
{
    const CGame* game = FeedGame();
    const VHPlayer* player = game ? game->GetControlledPlayer() : nullptr;
    if (!game || !player)
        return;
    subject.timeWarp = game->IsTimeWarp();
    subject.missionSeconds = game->GetMissionTime();
    subject.hoursPerDay = game->GetHoursPerDay();
    const game::EntityBasic* current = player->GetCurrentAssembly();
    subject.slot = current ? current->GetSlotIndex() : -1;
    if (const game::EntityBasic* carrier = player->GetAssembly(0))
        subject.carrierEnergy = std::clamp(carrier->GetFuelLevel(), 0.0f, 1.0f);
    if (const game::EntityBasic* record = player->GetEffectiveUnit()) {
        subject.health = record->GetHealth();
        subject.energy = std::clamp(record->GetFuelLevel(), 0.0f, 1.0f);
        subject.destroyed = record->IsDestroyed();
        const game::InteractiveEntity* unit = record->GetEntity();
        const game::EquipmentRack* rack = unit ? unit->GetRack() : nullptr;
        for (game::Item* item : rack ? rack->GetItems() : std::vector<game::Item*>{}) {
            if (!item)
                continue;
            LiveFeedItem shown;
            shown.kind = item->IsTemplateKind1() ? 1 : item->IsTemplateKind2() ? 2 : 0;
            const bool gear = dynamic_cast<game::Gear*>(item) || dynamic_cast<game::RizirHook*>(item) ||
                              dynamic_cast<game::RoriduCapsule*>(item);
            shown.listed = (item->IsWeapon() || gear) && !item->GetTemplateFlag();
            if (const CItemTemplate* row = item->GetItemTemplate()) {
                shown.icon = row->ImageSet;
                shown.name = row->Title;
            }
            shown.count = item->GetAmmo();
            shown.capacity = item->GetAmmoCapacity();
            shown.fraction = item->GetAmmoFraction();
            subject.equipment.push_back(shown);
        }
    }
    if (const game::EntityBasic* barque = player->GetBarqueBasic(); barque && barque->IsCruising()) {
        subject.barqueSailing = true;
        const game::EntityBasic* carrier = player->GetAssembly(0);
        const IslandModel* stockpile = player->GetStockpile();
        if (carrier && stockpile) {
            const qlr::Vector3 b = barque->GetCenter();
            const qlr::Vector3 c = carrier->GetCenter();
            const qlr::Vector3 s = stockpile->GetPosition();
            const float d1 = std::hypot(c.x - b.x, c.y - b.y);
            const float d2 = std::hypot(s.x - b.x, s.y - b.y);
            subject.barqueShare = d1 + d2 > 0.0f ? std::clamp(d1 / (d1 + d2), 0.0f, 1.0f) : 1.0f;
        }
    }
    // The campaign's current objective, by its title.
    if (const auto* objective = dynamic_cast<const Objective*>(CampaignEvents::GetCurrentObjective()))
        subject.objective = objective->GetTitle();
    if (const GameProduction* production = player->GetProduction()) {
        subject.hasProduction = true;
        subject.resources = production->GetResources();
        subject.resourcesLimit = production->GetResourcesLimit();
        subject.production = production->GetProduction();
    }
}

void GameLiveFeedHost::OpenMapOnUnit()
{
    // The tele-control's map step with the controlled unit.
    if (CGame* game = FeedGame())
        game->SwitchView();
}

} // namespace frontend
