// Omni-light shadow pass: writes the distance to the light; ALPHATEST
// discards by the diffuse map's alpha (sampler 0). DSIDE: two-sided.
#include "common.hlsl"

sampler2D g_Diffuse : register(s0);

float4 main(float4 uvDistance : TEXCOORD0) : COLOR0
{
#ifdef ALPHATEST
    clip(tex2D(g_Diffuse, uvDistance.xy).a - 0.5);
#endif
    return uvDistance.z;
}
