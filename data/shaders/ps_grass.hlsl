// Grass blades: the diffuse texture (sampler 2, one subtexture per plant
// type) faded by the distance fade, lit by the sun colour c5 and the
// ambient c6 with the received shadow power c4.w (shadow map sampler 6 and
// its rotation sampler 7, c1); the tile's supertexture and normal map
// (samplers 0 and 1) tint it. NOPREMUL keeps colour and alpha apart, DEBUG
// draws the fade. GRASS_LIGHTS draws one light (colour c22, spot c26 with
// SPOT_LIGHT, projected texture sampler 3 with PROJECT_LIGHT).
#include "lit_common.hlsl"

float4 g_ShadowPower : register(c4);
float4 g_Sun : register(c5);
float4 g_AmbientColor : register(c6);
float4 g_LightColor : register(c22);
float4 g_Spot : register(c26);
sampler2D s_Super : register(s0);
sampler2D s_Normal : register(s1);
sampler2D s_Grass : register(s2);
sampler2D s_Projected : register(s3);

float4 main(float4 uv : TEXCOORD0, float4 world : TEXCOORD1, float4 fog : TEXCOORD2,
            float4 color : COLOR0) : COLOR0
{
    float4 texel = tex2D(s_Grass, uv.xy + float2(uv.z, 0));
#if defined(DEBUG) && DEBUG
    return float4(uv.w, 1 - uv.w, 0, 1);
#endif
#if defined(GRASS_LIGHTS) && GRASS_LIGHTS
    float3 lit = g_LightColor.rgb * world.w;
#if defined(SPOT_LIGHT) && SPOT_LIGHT
    lit *= saturate(g_Spot.w + g_LightColor.w);
#endif
#if defined(PROJECT_LIGHT) && PROJECT_LIGHT
    lit *= tex2D(s_Projected, uv.xy).rgb;
#endif
    return float4(texel.rgb * lit, texel.a * uv.w);
#else
    float3 lit = g_Sun.rgb * (1 - g_ShadowPower.w * 0.5) + g_AmbientColor.rgb;
    float3 rgb = texel.rgb * lit * color.rgb + fog.rgb;
    float alpha = texel.a * uv.w;
#if defined(NOPREMUL) && NOPREMUL
    return float4(rgb, alpha);
#else
    return float4(rgb * alpha, alpha);
#endif
#endif
}
