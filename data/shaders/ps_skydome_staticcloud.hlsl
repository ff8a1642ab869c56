// The static cloud texture (sampler 0) in the lit colour and opacity c3.
#include "common.hlsl"

float4 g_Cloud : register(c3);
sampler2D s_Cloud : register(s0);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 t = tex2D(s_Cloud, uv);
    return float4(t.rgb * g_Cloud.rgb, t.a * g_Cloud.a);
}
