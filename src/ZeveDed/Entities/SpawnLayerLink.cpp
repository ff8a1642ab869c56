#include "ZeveDed/Entities/SpawnLayerLink.h"

#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializereadrun.h"
#include "world/qlr_entitysource.h"

bool SpawnLayerLink::IsInCurrentSpawnLayer() const
{
    if (m_spawnLayer == 0)
        return true;
    const GameSession* game = GetGame();
    return game && game->GetSpawnLayer() == m_spawnLayer;
}

void SpawnLayerLink::Read(qlr::SerializeInputAdapter& in)
{
    qlr::SerializeReadRun run(in);
    Read(run);
}

void SpawnLayerLink::Read(qlr::SerializeReadRun& in)
{
    const qlr::uint layer = in.UInt32();
    if (!in.HasReadError())
        m_spawnLayer = static_cast<int>(layer);
}

void SpawnLayerLink::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteUInt32(static_cast<qlr::uint>(m_spawnLayer));
}

void SpawnLayerLink::ReadSpawnLayer(const qlr::EntitySource* source)
{
    if (source)
        m_spawnLayer = source->GetIntDef(qlr::CStr("spawnlayer"), 0);
}
