// The terrain's grid in the depth passes, with its depth for the linear
// depth pass.
#include "terrain_common.hlsl"

struct Out {
    float4 position : POSITION;
    float4 depth : TEXCOORD0;
};

Out main(float2 grid : POSITION)
{
    Out o;
    o.position = TerrainClipPosition(TerrainWorldPosition(grid));
    o.depth = float4(0, 0, o.position.z, o.position.w);
    return o;
}
