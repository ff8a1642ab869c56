// Spawning units into the action world, and the strategic-map markers the
// session keeps by side.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Bridge/BoundClasses.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_logseam.h"
#include "math/qlr_matrix.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_scriptmodule.h"
#include "standins/InteractiveEntity.h"
#include "standins/StandInEntities.h"
#include "standins/VHPlayer.h"
#include "world/qlr_baseworld.h"

namespace {

// Makes a world current for a scope and the previous one again after it.
class CurrentWorldScope {
public:
    explicit CurrentWorldScope(qlr::BaseWorld* world) : m_previous(qlr::BaseWorld::Current())
    {
        if (world)
            world->SetCurrent();
    }
    ~CurrentWorldScope() { qlr::BaseWorld::MakeCurrent(m_previous); }
    CurrentWorldScope(const CurrentWorldScope&) = delete;
    CurrentWorldScope& operator=(const CurrentWorldScope&) = delete;

private:
    qlr::BaseWorld* m_previous;
};

} // namespace

game::GameEntity* CGame::SpawnEntity(int playerNumber, qlr::Instance* owner, const qlr::Matrix43& matrix,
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
    const char* className = ai ? ai->GetUnitClassName(templateId) : nullptr;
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
    if (const VHPlayer* player = playerNumber >= 0 ? GetPlayer(unsigned(playerNumber)) : nullptr)
        entity->SetPlayer(player->GetScriptObject());
    if (!useMatrix) {
        // The matrix's position and heading (its first Euler angle).
        entity->SetMatrix(matrix);
        entity->PlaceAt(matrix.m[3], entity->GetAngles().x);
    } else {
        entity->PlacedAtMatrix();
        entity->StartController(1);
    }
    // No unit template marks its units highlighted yet.
    entity->SetHighlight(false);
    // Owner records are not built: an entity without one and not placed
    // exactly is active at once; with one, its owner activates it.
    if (!owner && !useMatrix)
        entity->Activate();
    else
        entity->Deactivate();
    // The unit announces itself as its initialisation ends.
    TrackEntity(entity);
    return entity;
}

bool CGame::RegisterEntity(game::GameEntity* marker, VHPlayer* player)
{
    if (!marker)
        return false;
    RemoveEntityFromLists(marker);
    if (!player) {
        const auto at = std::lower_bound(m_neutralEntities.begin(), m_neutralEntities.end(), marker);
        if (at == m_neutralEntities.end() || *at != marker)
            m_neutralEntities.insert(at, marker);
        return true;
    }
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
    return true;
}

void CGame::RemoveEntityFromLists(game::GameEntity* marker)
{
    if (m_pointedMarker == marker)
        m_pointedMarker = nullptr;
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

bool CGame::ReregisterEntity(game::GameEntity* marker, VHPlayer* player)
{
    RemoveEntityFromLists(marker);
    return RegisterEntity(marker, player);
}

void CGame::DeleteEntity(game::GameEntity* marker)
{
    if (!marker)
        return;
    RemoveEntityFromLists(marker);
    marker->Delete();
}

void CGame::ClearMarkers()
{
    std::fill(m_ownEntities, m_ownEntities + MaxMarkers, nullptr);
    std::fill(m_otherEntities, m_otherEntities + MaxMarkers, nullptr);
    m_ownCount = m_otherCount = 0;
    m_neutralEntities.clear();
    m_pointedMarker = nullptr;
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
