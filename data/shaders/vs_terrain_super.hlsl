// The whole tile under the supertexture and normal map of the tile.
#include "terrain_common.hlsl"

float4 g_TerrNormalUV : register(c54);
float4 g_TerrSuperUV : register(c55);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float3 world : TEXCOORD1;
};

Out main(float2 grid : POSITION)
{
    Out o;
    o.world = TerrainWorldPosition(grid);
    o.position = TerrainClipPosition(o.world);
    const float2 quad = grid + g_TerrTileOrigin.xy;
    o.uv = float4(quad * g_TerrNormalUV.xy + g_TerrNormalUV.zw, quad * g_TerrSuperUV.xy + g_TerrSuperUV.zw);
    return o;
}
