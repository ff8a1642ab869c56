// Spawning units into the action world, and the strategic-map markers the
// session keeps by side.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/EntityPreloader.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_logseam.h"
#include "math/qlr_matrix.h"
#include "net/qlr_nethost.h"
#include "resources/qlr_resourcemanager.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_scriptmodule.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/StandInEntities.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Core/CurrentWorldScope.h"
#include "world/qlr_baseworld.h"

unsigned CGame::PrepareEntitySources(const qlr::EntityData& data)
{
    // The loader thread starts on the batch once every source has queued
    // what it needs.
    qlr::ResourceManager* resources = qlr::g_pResources;
    if (resources)
        resources->DisableLoad();
    EntityPreloader preloader;
    const unsigned prepared = preloader.Preload(data);
    if (resources)
        resources->EnableLoad();
    return prepared;
}

qlr::uint CGame::FreeEntityId(qlr::BaseWorld& world)
{
    qlr::uint highest = 0;
    for (qlr::Entity* e = world.GetNextEntity(nullptr, nullptr); e; e = world.GetNextEntity(e, nullptr))
        highest = std::max(highest, e->GetID());
    return highest + 1;
}

game::GameEntity* CGame::SpawnEntity(int playerNumber, game::EntityBasic* owner, const qlr::Matrix43& matrix,
                                     int templateId, bool useMatrix, uint8_t netFlag, unsigned flags,
                                     unsigned traitFlags)
{
    if (!CanSpawn())
        return nullptr;
    if (m_destroyingWorld) {
        qlr::LogSeamF(4, "!!! Attempt to Spawn Entity during world cleanup! This is scrictly prohibited and should "
                         "be checked!");
        return nullptr;
    }
    CurrentWorldScope scope(m_actionWorld);
    const AIManager* ai = GetAIManager();
    const AIManager::UnitTemplate* unit = ai ? ai->GetUnitTemplate(templateId) : nullptr;
    const char* className = unit ? unit->className.c_str() : nullptr;
    Framework* framework = GetFramework();
    qlr::ScriptModule* module =
        framework && framework->m_gameModule ? framework->m_gameModule : static_cast<qlr::ScriptModule*>(qlr::g_pScript);
    qlr::Class* cls = className && module ? module->FindClass(className) : nullptr;
    qlr::Instance* made = cls ? module->New(cls, false, nullptr) : nullptr;
    auto* entity = dynamic_cast<game::InteractiveEntity*>(made);
    if (!entity) {
        // A template without a unit class spawns nothing.
        if (made)
            made->Delete();
        qlr::LogSeamF(3, "Cannot spawn template %d: no unit class", templateId);
        return nullptr;
    }
    // An entity of no file takes an ID no entity of the world holds, so
    // that a save can name it as it names the file's.
    if (entity->GetID() == 0 && m_actionWorld)
        entity->SetID(FreeEntityId(*m_actionWorld));
    VHPlayer* player = playerNumber >= 0 ? GetPlayer(unsigned(playerNumber)) : nullptr;
    if (!owner) {
        owner = entity->MakeDefaultOwner(player);
    } else {
        owner->Adopt(entity);
        owner->BindPlayer(player);
    }
    if (useMatrix)
        entity->SetMatrix(matrix);
    const unsigned extra = m_worldActive && !useMatrix ? SpawnActiveWorld : 0u;
    entity->SetUpNetwork(netFlag);
    entity->SetCreationFlags(flags | extra);
    entity->AddTraits(traitFlags);
    entity->InitSpawned(playerNumber, templateId, flags | extra);
    entity->PostInit(0, flags | extra);
    entity->SetUpParts();
    entity->SetUpState();
    // Its player is the player's script object.
    if (player)
        entity->SetPlayer(player->GetScriptObject());
    if (!useMatrix) {
        // The matrix's position and heading (its first Euler angle).
        entity->SetMatrix(matrix);
        entity->PlaceAt(matrix.m[3], entity->GetAngles().x);
    } else {
        entity->PlacedAtMatrix();
        entity->StartController(1);
    }
    entity->SpawnHighlight(unit->highlight && !useMatrix);
    const bool active = owner ? !owner->IsDummy() && owner->WantsEntityActive() : !useMatrix;
    if (active)
        entity->Activate();
    else
        entity->Deactivate();
    // The unit announces itself as its initialisation ends.
    TrackEntity(entity);
    return entity;
}

void CGame::WriteSpawnRequest(qlr::PacketSerializeOutputAdapter& writer, const SpawnRequest& request)
{
    writer.WriteUByte(request.player);
    writer.WriteUByte(request.assembly);
    for (const qlr::Vector3& row : request.rows)
        writer.WriteVector3(row);
    writer.WriteVector3(request.position);
    writer.WriteUInt32(request.templateId);
    writer.WriteBool(request.useMatrix);
    writer.WriteUInt32(request.flags);
}

void CGame::SendSpawnRequest(const SpawnRequest& request)
{
    qlr::NetHost* client = GetNetClient();
    if (!client)
        return;
    if (qlr::PacketSerializeOutputAdapter* writer = client->RPCall(RpcSpawn))
        WriteSpawnRequest(*writer, request);
}

game::GameEntity* CGame::OnSpawnRequest(qlr::PacketSerializeInputAdapter& reader, int senderPlayer)
{
    SpawnRequest request;
    request.player = reader.ReadUByte();
    request.assembly = reader.ReadUByte();
    for (qlr::Vector3& row : request.rows)
        row = reader.ReadVector3();
    request.position = reader.ReadVector3();
    request.templateId = reader.ReadUInt32();
    request.useMatrix = reader.ReadBool();
    request.flags = reader.ReadUInt32();
    // A peer's request is taken only whole and for a player of the session;
    // a client's is for its own player and names one of its own records.
    if (senderPlayer >= 0)
        request.player = static_cast<uint8_t>(senderPlayer < 256 ? senderPlayer : 0);
    VHPlayer* player = senderPlayer >= 256 ? nullptr : GetPlayer(request.player);
    // A matrix that is not finite would carry the unit's body out of the
    // physics' reach.
    bool finite = std::isfinite(request.position.x) && std::isfinite(request.position.y) &&
                  std::isfinite(request.position.z);
    for (const qlr::Vector3& row : request.rows)
        finite = finite && std::isfinite(row.x) && std::isfinite(row.y) && std::isfinite(row.z);
    if (reader.HasError() || !finite || !player) {
        qlr::LogSeamF(3, "Spawn request dropped: %s",
                      reader.HasError() || !finite ? "malformed" : "no such player");
        return nullptr;
    }
    game::EntityBasic* owner = request.assembly == NoAssembly ? nullptr : player->GetAssembly(request.assembly);
    if (senderPlayer >= 0 && request.assembly != NoAssembly && !owner) {
        qlr::LogSeamF(3, "Spawn request dropped: player %d has no record in slot %d", senderPlayer,
                      int(request.assembly));
        return nullptr;
    }
    qlr::Matrix43 matrix;
    matrix.SetIdentity();
    for (unsigned i = 0; i < 3; ++i)
        matrix.m[i] = request.rows[i];
    matrix.m[3] = request.position;
    return SpawnEntity(request.player, owner, matrix, int(request.templateId), request.useMatrix, 0, request.flags, 0);
}

bool CGame::RegisterEntity(game::GameEntity* marker, VHPlayer* player)
{
    if (!marker)
        return false;
    RemoveEntityFromLists(marker, false, true);
    game::GameEntity* shown = marker->GetShownEntity();
    const qlr::Instance* shownPlayer = shown ? shown->GetPlayer() : nullptr;
    if (shown) {
        // The shown entity's player decides the side.
        player = nullptr;
        for (unsigned i = 0; shownPlayer && i < m_playerCount; ++i)
            if (m_players[i] && m_players[i]->GetScriptObject() == shownPlayer)
                player = m_players[i];
    }
    if (!player) {
        const auto at = std::lower_bound(m_neutralEntities.begin(), m_neutralEntities.end(), marker);
        if (at == m_neutralEntities.end() || *at != marker)
            m_neutralEntities.insert(at, marker);
    } else {
        const bool own = player == m_controlledPlayer;
        game::GameEntity** list = own ? m_ownEntities : m_otherEntities;
        unsigned& count = own ? m_ownCount : m_otherCount;
        if (count >= MaxMarkers) {
            // The arrays are fixed: a marker beyond them is refused.
            if (!m_markerRefusalLogged)
                qlr::LogSeamF(3, "Cannot register more than %u markers of one side", MaxMarkers);
            m_markerRefusalLogged = true;
            return false;
        }
        list[count++] = marker;
    }
    auto* interactive = dynamic_cast<game::InteractiveEntity*>(shown);
    if (interactive && !(marker->GetMarkerState() & MarkerKeepsAIOut)) {
        game::EntityAI* entityAI = interactive->GetAI() ? interactive->GetAI() : interactive->CreateAI(marker);
        if (entityAI) {
            // The unit's AI object, with its motion and aim channels, joins
            // the world's AI manager.
            entityAI->JoinWorldAI();
            const auto at = std::lower_bound(m_entityAIs.begin(), m_entityAIs.end(), entityAI);
            if (at == m_entityAIs.end() || *at != entityAI)
                m_entityAIs.insert(at, entityAI);
        }
    }
    return true;
}

void CGame::RemoveEntityFromLists(game::GameEntity* marker, bool resetState, bool keepAI)
{
    if (!marker)
        return;
    if (m_pointedMarker == marker)
        m_pointedMarker = nullptr;
    if (m_pointedUnit == marker)
        m_pointedUnit = nullptr;
    if (!keepAI && !(marker->GetMarkerState() & MarkerKeepsAIOut))
        if (auto* interactive = dynamic_cast<game::InteractiveEntity*>(marker->GetShownEntity());
            interactive && interactive->GetAI())
            RemoveEntityAI(interactive);
    if (resetState)
        marker->MarkerStateStep(0);
    auto takeFrom = [marker](game::GameEntity** list, unsigned& count) {
        for (unsigned i = 0; i < count; ++i)
            if (list[i] == marker) {
                list[i] = list[--count];
                list[count] = nullptr;
                return true;
            }
        return false;
    };
    if (takeFrom(m_otherEntities, m_otherCount) || takeFrom(m_ownEntities, m_ownCount))
        return;
    const auto at = std::lower_bound(m_neutralEntities.begin(), m_neutralEntities.end(), marker);
    if (at != m_neutralEntities.end() && *at == marker)
        m_neutralEntities.erase(at);
}

void CGame::RemoveEntityAI(game::InteractiveEntity* entity)
{
    game::EntityAI* entityAI = entity ? entity->GetAI() : nullptr;
    const auto at = std::lower_bound(m_entityAIs.begin(), m_entityAIs.end(), entityAI);
    if (!entityAI || at == m_entityAIs.end() || *at != entityAI)
        return;
    // The teardown may drop it from the list already.
    entity->DestroyAI();
    m_entityAIs.erase(std::remove(m_entityAIs.begin(), m_entityAIs.end(), entityAI), m_entityAIs.end());
    entity->DeleteAI();
}

bool CGame::ReregisterEntity(game::GameEntity* marker, VHPlayer* player)
{
    RemoveEntityFromLists(marker, false, true);
    return RegisterEntity(marker, player);
}

void CGame::DeleteEntity(game::GameEntity* marker)
{
    if (!marker)
        return;
    // The shown unit forgets its marker unless its record keeps it.
    if (auto* unit = dynamic_cast<game::Unit*>(marker->GetShownEntity()); unit && !(unit->m_unitFlags & 8u))
        unit->m_marker = nullptr;
    RemoveEntityFromLists(marker, true, false);
    marker->Delete();
}

void CGame::ClearMarkers()
{
    std::fill(m_ownEntities, m_ownEntities + MaxMarkers, nullptr);
    std::fill(m_otherEntities, m_otherEntities + MaxMarkers, nullptr);
    m_ownCount = m_otherCount = 0;
    m_neutralEntities.clear();
    // The AI objects stay with their entities, which delete them.
    m_entityAIs.clear();
    m_pointedMarker = nullptr;
    m_pointedUnit = nullptr;
    m_markerRefusalLogged = false;
}

game::GameEntity* CGame::FindTrackedAt(const qlr::Vector3& point, int flag) const
{
    for (game::GameEntity* entity : m_trackedEntities) {
        auto* building = dynamic_cast<game::Building*>(entity);
        if (building && building->IsPointInside(point, flag))
            return entity;
    }
    return nullptr;
}

game::GameEntity* CGame::PickAimTarget(const qlr::Vector3& aimDirection) const
{
    if (!m_controlledPlayer)
        return nullptr;
    auto* unit = dynamic_cast<game::InteractiveEntity*>(m_controlledPlayer->GetCurrentUnit());
    if (!unit)
        return nullptr;
    const float aimLength = std::sqrt(aimDirection.x * aimDirection.x + aimDirection.y * aimDirection.y +
                                      aimDirection.z * aimDirection.z);
    const float range = 3.0f * unit->GetWeaponRange();
    const qlr::Vector3 from = unit->GetPosition();
    float bestCosine = std::cos(10.0f * 3.14159265358979f / 180.0f);
    game::InteractiveEntity* candidate = nullptr;
    if (aimLength > 0.0f) {
        for (game::GameEntity* entity : m_trackedEntities) {
            auto* other = dynamic_cast<game::InteractiveEntity*>(entity);
            if (!other || other == unit || other->GetHealth() <= 0.0f)
                continue;
            const qlr::Vector3 d = other->GetPosition() - from;
            const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (distance <= 0.0f || distance > range)
                continue;
            const float cosine =
                (d.x * aimDirection.x + d.y * aimDirection.y + d.z * aimDirection.z) / (distance * aimLength);
            if (cosine >= bestCosine) {
                // The cone narrows to the candidate's angle.
                bestCosine = cosine;
                candidate = other;
            }
        }
    }
    auto* locked = dynamic_cast<game::InteractiveEntity*>(m_controlledPlayer->GetLockedTarget());
    if (!candidate)
        return locked;
    if (!locked)
        return candidate;
    if (!candidate->IsHostile())
        return locked;
    if (locked->IsHostile() && !(candidate->IsValidTarget() && locked->IsValidTarget()))
        return locked;
    return candidate;
}

void CGame::ReassignTrackedEntities(VHPlayer* player)
{
    qlr::Instance* owner = player ? player->GetScriptObject() : nullptr;
    // A copy: a hand-over may change the tracked list.
    const std::vector<game::GameEntity*> tracked = m_trackedEntities;
    for (game::GameEntity* entity : tracked) {
        if (entity->GetHealth() <= 0.0f)
            continue;
        m_reassigning = true;
        if (auto* interactive = dynamic_cast<game::InteractiveEntity*>(entity)) {
            if (!(interactive->m_traits & 8u))
                interactive->EnableMaterialRemap();
            interactive->SetPlayer(owner);
            if (interactive->GetMarker())
                interactive->RefreshMarker();
            if (dynamic_cast<game::Building*>(interactive))
                interactive->RelinkIsland();
        } else {
            entity->SetPlayer(owner);
        }
        m_reassigning = false;
    }
}
