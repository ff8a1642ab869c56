// Particles of the ambient passes: the diffuse atlas s0 tinted by c2 with
// the ambient term c3, fogged. MODULATE: the colour blends towards white
// (colour-modulating particles); the fog moves the same way. NRM: the
// normal map s1 lights the particle with the two light scales c10. SOFT:
// the edge fades against the scene depth s5 (c0 the depth parameters, c8
// softness and alpha-to-depth over the depth range, c9 the pixel size).
// SHADOW: the shadow map s6 (c1) with the noise texture s7. POINT: the
// texture coordinate is the point sprite's.
#include "common.hlsl"

float4 g_DepthParams : register(c0);
float4 g_ShadowParams : register(c1);
float4 g_Color : register(c2);
float4 g_Ambient : register(c3);
float4 g_Soft : register(c8);
float4 g_PixelSize : register(c9);
float4 g_NormalLight : register(c10);
sampler2D s_Diffuse : register(s0);
sampler2D s_Normal : register(s1);
sampler2D s_Depth : register(s5);
sampler2D s_Shadow : register(s6);
sampler2D s_Noise : register(s7);

float4 main(float4 uv : TEXCOORD0, float4 color : COLOR0, float4 fog : TEXCOORD1, float4 depth : TEXCOORD2,
            float3 light : TEXCOORD3, float2 screen : VPOS) : COLOR0
{
    float4 texel = tex2D(s_Diffuse, uv.xy);
    float3 lit = g_Ambient.rgb;
#if defined(NRM) && NRM
    float3 n = tex2D(s_Normal, uv.xy).xyz * 2.0 - 1.0;
    lit += g_Color.rgb * (dot(n, light) * g_NormalLight.x + g_NormalLight.y);
#else
    lit += g_Color.rgb * (1.0 - depth.z);
#endif
#if defined(SHADOW) && SHADOW
    float2 jitter = tex2D(s_Noise, screen * g_ShadowParams.zw).xy;
    lit *= 1.0 - depth.w * tex2D(s_Shadow, screen * g_PixelSize.xy + jitter * g_ShadowParams.x).r;
#endif
    float4 result = texel * color * float4(lit, g_Color.a);
#if defined(SOFT) && SOFT
    float scene = tex2D(s_Depth, (screen + 0.5) * g_PixelSize.xy).r * g_DepthParams.x + g_DepthParams.y;
    result.a *= saturate((scene - depth.x) * g_Soft.x - texel.a * g_Soft.y);
#endif
#if defined(MODULATE) && MODULATE
    result.rgb = lerp(float3(1, 1, 1), result.rgb, result.a);
    result.rgb = lerp(result.rgb, fog.rgb, fog.a);
#else
    result.rgb = lerp(result.rgb, fog.rgb, fog.a);
#endif
    return result;
}
