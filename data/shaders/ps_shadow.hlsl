// Omni-light shadow pass: the squared distance to the light; ALPHATEST
// discards by the diffuse alpha.
#include "lit_common.hlsl"

float4 main(float2 uv : TEXCOORD0, float3 toLight : TEXCOORD1) : COLOR0
{
#if defined(ALPHATEST) && ALPHATEST
    clip(tex2D(s_Diffuse, uv).a - 0.5);
#endif
    return dot(toLight, toLight);
}
