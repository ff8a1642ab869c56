// The two cloud maps (samplers 0 and 1) with the noise (sampler 2) and the
// cloud colours c0-c4; RAINBOW adds the rainbow (sampler 3).
#include "common.hlsl"

float4 g_Cloud[5] : register(c0);
sampler2D s_Cloud1 : register(s0);
sampler2D s_Cloud2 : register(s1);
sampler2D s_Noise : register(s2);
#if defined(RAINBOW)
sampler2D s_Rainbow : register(s3);
#endif

float4 main(float4 uv : TEXCOORD0) : COLOR0
{
    float4 c = tex2D(s_Cloud1, uv.xy) * tex2D(s_Cloud2, uv.zw);
#if defined(RAINBOW)
    c.rgb += tex2D(s_Rainbow, uv.zw).rgb * g_Cloud[0].w;
#endif
    return c * g_Cloud[1];
}
