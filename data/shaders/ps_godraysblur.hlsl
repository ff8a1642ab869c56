// One radial blur step of the god-ray mask (sampler 1) toward the sun c1
// with the step c4; c3 maps the target to the source, CLAMPMIN and
// CLAMPMAX hold the samples inside c6.
#include "common.hlsl"

float4 g_Sun : register(c1);
float4 g_Map : register(c3);
float4 g_Step : register(c4);
float4 g_Clamp : register(c6);
sampler2D s_Mask : register(s1);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 sum = 0;
    for (int i = 0; i < 8; i++) {
        float2 at = uv + (g_Sun.xy - uv) * g_Step.x * i;
#if defined(CLAMPMIN)
        at = max(at, g_Clamp.xy);
#endif
#if defined(CLAMPMAX)
        at = min(at, g_Clamp.zw);
#endif
        sum += tex2D(s_Mask, at);
    }
    return sum / 8;
}
