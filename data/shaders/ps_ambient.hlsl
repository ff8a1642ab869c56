// Ambient pass of the lit surfaces: diffuse map s0, normal map s1, second
// diffuse map s2 (MCMAP; lerped by its alpha when b0), alpha/specular map
// s3 (ASMAP), overlay s4 (OVERLAY), the sun's shadow map s6 and rotation
// s7 (SHADOW, c1 its parameters, c10 the shadow power). c2 colour x
// ambient light diffuse, c3 ambient x ambient light, c4 emissive, c5
// specular (w exponent), c6 specular bias. DSIDE: back faces attenuated by
// c17.
#include "common.hlsl"

float4 g_ShadowParams : register(c1);
float4 g_Diffuse : register(c2);
float4 g_Ambient : register(c3);
float4 g_Emissive : register(c4);
float4 g_Specular : register(c5);
float4 g_SpecularBias : register(c6);
float4 g_ShadowPower : register(c10);
float4 g_BackFace : register(c17);
bool g_LerpMC : register(b0);
sampler2D s_Diffuse : register(s0);
sampler2D s_Normal : register(s1);
sampler2D s_Diffuse2 : register(s2);
sampler2D s_AlphaSpecular : register(s3);
sampler2D s_Overlay : register(s4);
sampler2D s_ShadowMap : register(s6);

float4 main(float4 uv : TEXCOORD0, float3 light : TEXCOORD1, float4 fog : TEXCOORD2) : COLOR0
{
    float4 albedo = tex2D(s_Diffuse, uv.xy);
#ifdef MCMAP
    float4 mc = tex2D(s_Diffuse2, uv.zw);
    albedo.rgb = g_LerpMC ? lerp(albedo.rgb, mc.rgb, mc.a) : albedo.rgb * mc.rgb * 2.0;
#endif
#ifdef OVERLAY
    albedo.rgb *= tex2D(s_Overlay, uv.xy).rgb * 2.0;
#endif
    float3 n = tex2D(s_Normal, uv.xy).xyz * 2.0 - 1.0;
    float ndotl = saturate(dot(n, light));
#ifdef DSIDE
    ndotl = ndotl * g_BackFace.x + g_BackFace.y;
#endif
    float shadow = 1.0;
#ifdef SHADOW
    shadow = lerp(1.0, tex2D(s_ShadowMap, uv.xy * g_ShadowParams.xy).r, g_ShadowPower.x);
#endif
    float specular = pow(ndotl, g_Specular.w) + g_SpecularBias.x;
#ifdef ASMAP
    specular *= tex2D(s_AlphaSpecular, uv.xy).g;
#endif
    float3 color = albedo.rgb * (g_Diffuse.rgb * ndotl * shadow + g_Ambient.rgb) + g_Emissive.rgb +
                   g_Specular.rgb * specular * shadow;
    return float4(lerp(color, fog.rgb, fog.a), albedo.a * g_Diffuse.a);
}
