#include "ZeveDed/Entities/SpawnPoint.h"

#include <climits>
#include <cmath>

#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "core/qlr_logseam.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

// Half extents of the formation box of each spawn type.
const qlr::Vector3 kFormationBoxes[SpawnPoint::SpawnTypes] = {
    qlr::Vector3(0.0f, 0.0f, 0.0f),
    qlr::Vector3(123.0f, 64.0f, 36.0f),
    qlr::Vector3(132.0f, 92.0f, 47.0f),
    qlr::Vector3(10.0f, 15.0f, 32.0f),
};

// The offset that centres count slots spaced by d around 0.
float Centring(int count, float d)
{
    return float(count / 2 - 1) * d + ((count % 2) ? d : d / 2.0f);
}

} // namespace

SpawnPoint::SpawnPoint(const qlr::Class* cls, const qlr::EntitySource* source) : NullObject(cls, source)
{
    ReadSpawnPointKeys(source);
}

void SpawnPoint::InitFromSource(const qlr::EntitySource* source)
{
    NullObject::InitFromSource(source);
    ReadSpawnPointKeys(source);
}

void SpawnPoint::ReadSpawnPointKeys(const qlr::EntitySource* source)
{
    m_formationCounter = 0;
    m_spawnLayer.ReadSpawnLayer(source);
    if (source) {
        ReadAngles(source);
        m_flags = source->GetIntDef(qlr::CStr("flags"), 0);
        m_style = source->GetIntDef(qlr::CStr("style"), NoStyle);
        m_spawnType = source->GetIntDef(qlr::CStr("SpawnType"), 0);
        if (m_spawnType < 0 || m_spawnType >= SpawnTypes) {
            qlr::LogSeamF(3, "!!! %s: \"SpawnType\" %d is none of 0 to 3, 0 taken", GetSourceName().cstr(),
                          m_spawnType);
            m_spawnType = 0;
        }
        m_formationWidth = ReadClampedInt(source, "FormationSizeX", 3, 1, INT_MAX);
        m_formationDepth = ReadClampedInt(source, "FormationSizeY", 3, 1, INT_MAX);
    }
    qlr::BaseWorld* world = GetWorld();
    if (!m_listed && world && !world->IsEditMode())
        if (EnvironmentManager* environment = GetEnvironmentManager()) {
            environment->AddSpawnPoint(this);
            m_listed = true;
        }
}

void SpawnPoint::OnDelete()
{
    NullObject::OnDelete();
    if (m_listed)
        if (EnvironmentManager* environment = GetEnvironmentManager())
            environment->RemoveSpawnPoint(this);
    m_listed = false;
}

void SpawnPoint::DisableComplex()
{
    m_enabled = 0;
}

GameEntity* SpawnPoint::SpawnUnitAt(qlr::Instance* player, int style, const qlr::Vector3& position)
{
    if (!m_enabled)
        return nullptr;
    qlr::Matrix43 at = IGetMatrix();
    at.m[3] = position;
    InteractiveSession* session = InteractiveSession::Get();
    return session ? session->SpawnUnitFor(player, style, at, 0) : nullptr;
}

GameEntity* SpawnPoint::SpawnUnit(qlr::Instance* player, int style)
{
    if (!m_enabled)
        return nullptr;
    return SpawnUnitAt(player, style, GetOrigin());
}

GameEntity* SpawnPoint::SpawnDefault(qlr::Instance* player)
{
    if (!m_enabled)
        return nullptr;
    if (m_style == NoStyle) {
        qlr::LogSeamF(3, "!!! SpawnPoint::SpawnDefault() \"style\" not set upon entity !!! ");
        return nullptr;
    }
    return SpawnUnit(player, m_style);
}

GameEntity* SpawnPoint::SpawnInFormation(qlr::Instance* player, int style)
{
    const int index = int(m_formationCounter);
    if (m_formationCounter < std::uint32_t(INT_MAX))
        ++m_formationCounter;
    qlr::Vector3 box;
    return SpawnUnitAt(player, style, GetFormationPosition(index, box));
}

qlr::Vector3 SpawnPoint::GetFormationPosition(int index, qlr::Vector3& halfExtents)
{
    halfExtents = kFormationBoxes[m_spawnType];
    const float full = std::hypot(2.0f * halfExtents.x, 2.0f * halfExtents.y);
    const float d = full + 32.0f;
    const int width = m_formationWidth > 0 ? m_formationWidth : 1;
    const int depth = m_formationDepth > 0 ? m_formationDepth : 1;
    const int slot = index > 0 ? index : 0;
    const int column = slot % width;
    const int row = slot / width;
    const qlr::Vector3 local(float(column) * d - Centring(width, d), float(row) * d - Centring(depth, d), 0.0f);
    qlr::Vector3 at = CoordToParent(local);
    float ground = GroundHeight(at);
    if (ground < 0.0f)
        ground = 0.0f;
    if (at.z < ground + 32.0f)
        at.z = ground + 32.0f;
    return at;
}

float SpawnPoint::GroundHeight(const qlr::Vector3& at) const
{
    qlr::BaseWorld* world = GetWorld();
    if (!world || world->GetTerrainsCount() == 0 || !world->GetTerrain(0))
        return 0.0f;
    float z = 0.0f;
    return world->GetTerrain(0)->GetHeightWC(at.x, at.y, z) ? z : 0.0f;
}

} // namespace game
