#include "ZeveDed/Session/DebugSpawner.h"

#include <algorithm>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "math/qlr_matrix.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"

unsigned DebugSpawner::Fill(CGame& game, unsigned markers)
{
    const AIManager* ai = GetAIManager();
    std::vector<int> templates = ai ? ai->GetUnitTemplateIds() : std::vector<int>();
    const unsigned players = game.GetPlayerCount();
    const unsigned firstPlayer = players > 1 ? 1 : 0;
    Framework* framework = GetFramework();
    qlr::ScriptModule* module =
        framework && framework->m_gameModule ? framework->m_gameModule : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
    for (unsigned i = 0; module && i < players; ++i) {
        VHPlayer* player = game.GetPlayer(i);
        if (player->GetScriptObject())
            continue;
        if (qlr::Instance* object = module->New("VHPlayer", false, nullptr)) {
            player->SetScriptObject(object);
            m_playersGiven.push_back(player);
        }
    }
    std::vector<game::GameEntity*> units;
    qlr::Matrix43 at;
    at.SetIdentity();
    unsigned next = 0;
    while (game.CanSpawn() && !templates.empty() && players > 0) {
        const unsigned index = unsigned(units.size());
        const auto templateAt = templates.begin() + (next % templates.size());
        const int player = int(firstPlayer + index % (players - firstPlayer));
        const float half = GridColumns * GridSpacing * 0.5f;
        at.m[3] = qlr::Vector3(float(index % GridColumns) * GridSpacing - half, 0.0f,
                               float(index / GridColumns) * GridSpacing - half);
        game::GameEntity* unit = game.SpawnEntity(player, nullptr, at, *templateAt, false, 0, 0, 0);
        if (!unit) {
            // A template whose class makes no unit is not asked again.
            templates.erase(templateAt);
            continue;
        }
        units.push_back(unit);
        ++next;
    }
    // A marker is a plain game entity of the action world showing its unit.
    if (module && boundclass::GameEntity) {
        game.MakeActionWorldCurrent();
        for (game::GameEntity* unit : units) {
            if (m_markers.size() >= markers)
                break;
            auto* marker = dynamic_cast<game::GameEntity*>(module->New(boundclass::GameEntity, false, nullptr));
            if (!marker)
                break;
            marker->m_shownEntity = unit;
            m_markers.push_back(marker);
            game.RegisterEntity(marker, nullptr);
        }
    }
    return unsigned(units.size());
}

void DebugSpawner::Clear(CGame& game)
{
    for (game::GameEntity* marker : m_markers)
        game.DeleteEntity(marker);
    m_markers.clear();
}

void DebugSpawner::ReleasePlayers(CGame& game)
{
    for (VHPlayer* player : m_playersGiven) {
        // The session may have let go of the player meanwhile.
        bool present = false;
        for (unsigned i = 0; i < game.GetPlayerCount(); ++i)
            present = present || game.GetPlayer(i) == player;
        if (!present)
            continue;
        if (qlr::Instance* object = player->GetScriptObject())
            object->Delete();
        player->SetScriptObject(nullptr);
    }
    m_playersGiven.clear();
}
