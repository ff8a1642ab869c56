// The terrain's grid into the sun's shadow map.
#include "terrain_common.hlsl"

float4 main(float2 grid : POSITION) : POSITION
{
    return TerrainClipPosition(TerrainWorldPosition(grid));
}
