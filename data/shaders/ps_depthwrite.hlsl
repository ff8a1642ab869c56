// Depth pass: writes the depth (LINEAR: scaled by c0 into 0..1);
// ALPHATEST discards by the diffuse alpha.
#include "lit_common.hlsl"

float4 main(float2 uv : TEXCOORD0, float depth : TEXCOORD1) : COLOR0
{
#if defined(ALPHATEST) && ALPHATEST
    clip(tex2D(s_Diffuse, uv).a - 0.5);
#endif
#if defined(LINEAR) && LINEAR
    return depth * g_DepthParams.x + g_DepthParams.y;
#else
    return depth;
#endif
}
