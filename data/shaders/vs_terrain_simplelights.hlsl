// A whole tile lit by one light (STEXTURE: with its supertexture); PROJL
// adds the projected light's coordinates (c84), TLIGHTS the light's
// position (c79).
#include "terrain_common.hlsl"

float4 g_TerrSuperUV : register(c55);
float4 g_TerrLightPos[1] : register(c79);
#if defined(PROJL) && PROJL
float4 g_TerrProjRows[3] : register(c84);
#endif

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 light : TEXCOORD1;
};

Out main(float2 grid : POSITION)
{
    Out o;
    const float3 world = TerrainWorldPosition(grid);
    o.position = TerrainClipPosition(world);
    const float2 quad = grid + g_TerrTileOrigin.xy;
    o.uv = float4(quad * g_TerrSuperUV.xy + g_TerrSuperUV.zw, 0, 0);
    o.light = float4((g_TerrLightPos[0].xyz - world) * g_TerrLightPos[0].w, 0);
#if defined(PROJL) && PROJL
    o.uv.zw = float2(dot(g_TerrProjRows[0], float4(world, 1)), dot(g_TerrProjRows[1], float4(world, 1)));
#endif
    return o;
}
