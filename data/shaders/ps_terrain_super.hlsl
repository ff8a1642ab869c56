// The supertexture lit by the main light through the tile's normal map.
#include "common.hlsl"

float4 g_SunAmbient : register(c3);
float4 g_SunDiffuse : register(c5);
float4 g_SunDir : register(c6);
sampler2D s_Normal : register(s0);
sampler2D s_Super : register(s1);

float4 main(float4 uv : TEXCOORD0) : COLOR0
{
    const float3 n = normalize(tex2D(s_Normal, uv.xy).xyz * 2.0 - 1.0);
    const float4 color = tex2D(s_Super, uv.zw);
    const float light = saturate(dot(n, g_SunDir.xyz));
    return float4(color.rgb * (g_SunAmbient.rgb + g_SunDiffuse.rgb * light), 1.0);
}
