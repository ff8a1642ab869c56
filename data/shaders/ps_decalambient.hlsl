// Ambient pass of the decals: diffuse map s0, normal map s1, the AHS map s2
// (ASMAP: alpha, height and specular; PARALLAX: offset by its height with
// c9 = offset, mip levels, -, scale), the sun's shadow map s6 (SHADOW, c1
// its parameters, c10 the shadow power). c2 colour x ambient light diffuse,
// c3 ambient x ambient light, c4 emissive, c5 specular (w exponent), c6
// specular bias, c8 the life-time fade. LOD: the parallax sample level from
// the distance. VERTALPHA: the vertex alpha modulates the result.
#include "common.hlsl"

float4 g_ShadowParams : register(c1);
float4 g_Diffuse : register(c2);
float4 g_Ambient : register(c3);
float4 g_Emissive : register(c4);
float4 g_Specular : register(c5);
float4 g_SpecularBias : register(c6);
float4 g_LifeFade : register(c8);
float4 g_Parallax : register(c9);
float4 g_ShadowPower : register(c10);
sampler2D s_Diffuse : register(s0);
sampler2D s_Normal : register(s1);
sampler2D s_AHS : register(s2);
sampler2D s_ShadowMap : register(s6);

float4 main(float4 uv : TEXCOORD0, float3 light : TEXCOORD1, float4 fog : TEXCOORD2, float4 shadowUV : TEXCOORD3,
            float4 vertex : COLOR0) : COLOR0
{
    float2 tc = uv.xy;
#if defined(PARALLAX) && PARALLAX
#if defined(LOD)
    float height = tex2Dlod(s_AHS, float4(tc, 0, g_Parallax.y - 1.0)).g;
#else
    float height = tex2D(s_AHS, tc).g;
#endif
    tc += (height * g_Parallax.w - g_Parallax.x) * light.xy;
#endif
    float4 albedo = tex2D(s_Diffuse, tc);
    float3 n = tex2D(s_Normal, tc).xyz * 2.0 - 1.0;
    float ndotl = saturate(dot(n, light));
    float shadow = 1.0;
#if defined(SHADOW) && SHADOW
    shadow = lerp(1.0, tex2D(s_ShadowMap, shadowUV.xy * g_ShadowParams.xy).r, g_ShadowPower.x);
#endif
    float specular = pow(ndotl, g_Specular.w) + g_SpecularBias.x;
#if defined(ASMAP) && ASMAP
    float4 ahs = tex2D(s_AHS, tc);
    albedo.a *= ahs.r;
    specular *= ahs.b;
#endif
    float3 color = albedo.rgb * (g_Diffuse.rgb * ndotl * shadow + g_Ambient.rgb) + g_Emissive.rgb +
                   g_Specular.rgb * specular * shadow;
    float alpha = albedo.a * g_Diffuse.a * vertex.a * (1.0 - g_LifeFade.x);
#if defined(VERTALPHA) && VERTALPHA
    alpha *= vertex.a;
#endif
    return float4(lerp(color, fog.rgb, fog.a), alpha);
}
