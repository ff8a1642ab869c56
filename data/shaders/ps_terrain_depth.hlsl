// Depth of the terrain: LINEAR writes the linear depth of c0, else white.
#include "common.hlsl"

float4 g_DepthParams : register(c0);

float4 main(float4 depth : TEXCOORD0) : COLOR0
{
#if defined(LINEAR) && LINEAR
    return (depth.w * g_DepthParams.x + g_DepthParams.y).xxxx;
#else
    return float4(1, 1, 1, 1);
#endif
}
