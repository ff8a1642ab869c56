// Depth pass: writes the depth (LINEAR: scaled by the depth parameters in
// c0); ALPHATEST discards by the diffuse map's alpha (sampler 0).
#include "common.hlsl"

float4 g_DepthParams : register(c0);
sampler2D g_Diffuse : register(s0);

float4 main(float4 uvDepth : TEXCOORD0) : COLOR0
{
#ifdef ALPHATEST
    clip(tex2D(g_Diffuse, uvDepth.xy).a - 0.5);
#endif
#if defined(LINEAR) && LINEAR
    return uvDepth.z * g_DepthParams.x + g_DepthParams.y;
#else
    return uvDepth.z / uvDepth.w;
#endif
}
