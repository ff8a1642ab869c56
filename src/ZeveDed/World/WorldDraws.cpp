#include "ZeveDed/World/WorldDraws.h"

#include <cstdio>

#include "plat_gfx9_device.h"
#include "render/qlr_renderer.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"

namespace {

WorldDraws::Counts g_begin;

uint64_t Draws(const plat::gfx9::Device* device, plat::gfx9::ObjectKind kind, const char* name)
{
    return device ? device->CountShaderDraws(kind, name) : 0;
}

} // namespace

WorldDraws::Counts WorldDraws::Read()
{
    using plat::gfx9::ObjectKind;
    const plat::gfx9::Device* device = qlr::g_pRender ? qlr::g_pRender->GetDXDevice() : nullptr;
    Counts counts;
    counts.baseMeshes = Draws(device, ObjectKind::VertexShader, "vs_terrain_super");
    counts.detailMeshes = Draws(device, ObjectKind::VertexShader, "vs_terrain_detail");
    counts.grass = Draws(device, ObjectKind::PixelShader, "ps_grass");
    counts.grassDepth = Draws(device, ObjectKind::PixelShader, "ps_grass_depth");
    return counts;
}

void WorldDraws::Begin()
{
    g_begin = Read();
}

WorldDraws::Counts WorldDraws::Since()
{
    const Counts now = Read();
    Counts since;
    since.baseMeshes = now.baseMeshes - g_begin.baseMeshes;
    since.detailMeshes = now.detailMeshes - g_begin.detailMeshes;
    since.grass = now.grass - g_begin.grass;
    since.grassDepth = now.grassDepth - g_begin.grassDepth;
    return since;
}

std::string WorldDraws::Describe(const qlr::BaseWorld* world, const Counts& counts)
{
    unsigned visible = 0, blocks = 0;
    for (unsigned i = 0; world && i < world->GetTerrainsCount(); ++i) {
        if (const qlr::Terrain* terrain = world->GetTerrain(i)) {
            visible += terrain->GetVisibleBlocks().Count();
            blocks += terrain->GetBlockCount();
        }
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "terrain %llu base and %llu detail mesh draws (%u of %u blocks visible in the last frame), "
                  "%llu grass cluster draws and %llu into the depth",
                  (unsigned long long)counts.baseMeshes, (unsigned long long)counts.detailMeshes, visible, blocks,
                  (unsigned long long)counts.grass, (unsigned long long)counts.grassDepth);
    return text;
}
