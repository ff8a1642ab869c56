// The terrain's debug overlays: DEBUG_OVERLAYS = count - 1, each overlay's
// u and v scale from c79.
#include "terrain_common.hlsl"

float4 g_TerrOverlayScale[8] : register(c79);

struct Out {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

Out main(float2 grid : POSITION)
{
    Out o;
    o.position = TerrainClipPosition(TerrainWorldPosition(grid));
    o.uv = (grid + g_TerrTileOrigin.xy) * g_TerrHeightTexel.xy;
    return o;
}
