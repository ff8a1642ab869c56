// What the terrain shaders share: the grid position of a tile vertex
// (16-bit pairs or floats in quads from the tile's origin) moved to the
// tile and lifted by the height texture.
#ifndef TERRAIN_COMMON_HLSL
#define TERRAIN_COMMON_HLSL
#include "common.hlsl"

float4x4 g_TerrProjection : register(c16);
float3x4 g_TerrView : register(c20);
float4 g_TerrHeightTexel : register(c50); // 1 / width, 1 / height, half texels
float4 g_TerrScale : register(c51);       // unit, unit, height scale, 0
float4 g_TerrTranslation : register(c52); // x, y, z + 32768, 1
float4 g_TerrTileOrigin : register(c56);  // the tile's origin in quads
sampler2D s_TerrHeights : register(s0);   // vertex sampler 0

float3 TerrainWorldPosition(float2 grid)
{
    const float2 quad = grid + g_TerrTileOrigin.xy;
    const float2 uv = quad * g_TerrHeightTexel.xy + g_TerrHeightTexel.zw;
    const float raw = tex2Dlod(s_TerrHeights, float4(uv, 0, 0)).r * 65536.0;
    return float3(quad * g_TerrScale.xy, raw * g_TerrScale.z) + g_TerrTranslation.xyz - float3(0, 0, 32768.0 * g_TerrScale.z);
}

float4 TerrainClipPosition(float3 world)
{
    return mul(float4(mul(g_TerrView, float4(world, 1.0)), 1.0), g_TerrProjection);
}
#endif
