// A block with its detail layers (LAYERS = count - 1): the layer mapping
// of each layer from c58 on, the block's tile coordinates and alpha
// (c56, c57) and the fade with distance (c53). For the light pass
// (Vs_terrain_detail) PROJL adds the projected light's coordinates (c84)
// and TLIGHTS the lights' positions from c79.
#include "terrain_common.hlsl"

float4 g_TerrDetailFade : register(c53);
float4 g_TerrTileAlpha : register(c57);
float4 g_TerrLayerMap[20] : register(c58);
float4 g_TerrEye : register(c31);
#ifdef TLIGHTS
float4 g_TerrLightPos[1] : register(c79);
#endif
#if defined(PROJL) && PROJL
float4 g_TerrProjRows[3] : register(c84);
#endif

struct Out {
    float4 position : POSITION;
    float4 alpha : TEXCOORD0;
    float4 layer01 : TEXCOORD1;
    float4 layer23 : TEXCOORD2;
    float4 layer4 : TEXCOORD3;
    float4 light : TEXCOORD4;
};

float2 LayerUV(int i, float3 world)
{
    return float2(dot(g_TerrLayerMap[4 * i], float4(world, 0)), dot(g_TerrLayerMap[4 * i + 1], float4(world, 0)));
}

Out main(float2 grid : POSITION)
{
    Out o;
    const float3 world = TerrainWorldPosition(grid);
    o.position = TerrainClipPosition(world);
    const float distance = length(world - g_TerrEye.xyz);
    o.alpha = float4(grid * g_TerrTileAlpha.xy + g_TerrTileAlpha.zw, saturate(distance * g_TerrDetailFade.x + g_TerrDetailFade.y), 1);
    o.layer01 = float4(LayerUV(0, world), LayerUV(1, world));
    o.layer23 = float4(LayerUV(2, world), LayerUV(3, world));
    o.layer4 = float4(LayerUV(4, world), 0, 0);
    o.light = float4(0, 0, 0, 0);
#ifdef TLIGHTS
    o.light = float4((g_TerrLightPos[0].xyz - world) * g_TerrLightPos[0].w, 0);
#endif
#if defined(PROJL) && PROJL
    o.light.w = dot(g_TerrProjRows[0], float4(world, 1));
#endif
#if defined(LAYERS) && LAYERS < 4
    o.layer4 = float4(0, 0, 0, 0);
#endif
    return o;
}
