// Light pass of the lit surfaces: diffuse s0, normal s1, second diffuse s2
// (MCMAP, lerped when b0), alpha/specular s3 (ASMAP), the light's projected
// texture s4 (CLUP, rows c13-c15), omni shadow s6/s7 (SHADOW). c2 colour x
// light, c5 specular (w exponent), c6 bias; spot lights (LTYPE 1) the
// direction in c11 and the cone scale and offset in c12. DSIDE: back faces
// attenuated by c17. PLANTS is the foliage's set (its own permutations, no
// shadow option). DERM adds the skin's scattering (c20, c21, subdermal
// texture s8).
#include "common.hlsl"

float4 g_Diffuse : register(c2);
float4 g_Specular : register(c5);
float4 g_SpecularBias : register(c6);
float4 g_SpotDir : register(c11);
float4 g_SpotCone : register(c12);
float4 g_Projection[3] : register(c13);
float4 g_BackFace : register(c17);
bool g_LerpMC : register(b0);
#ifdef DERM
float4 g_Rim : register(c20);
float4 g_Translucency : register(c21);
sampler2D s_Subdermal : register(s8);
#endif
sampler2D s_Diffuse : register(s0);
sampler2D s_Normal : register(s1);
sampler2D s_Diffuse2 : register(s2);
sampler2D s_AlphaSpecular : register(s3);
sampler2D s_Projected : register(s4);
sampler2D s_OmniShadow : register(s6);

float4 main(float4 uv : TEXCOORD0, float4 toLight : TEXCOORD1, float3 world : TEXCOORD2) : COLOR0
{
    float4 albedo = tex2D(s_Diffuse, uv.xy);
#ifdef MCMAP
    float4 mc = tex2D(s_Diffuse2, uv.zw);
    albedo.rgb = g_LerpMC ? lerp(albedo.rgb, mc.rgb, mc.a) : albedo.rgb * mc.rgb * 2.0;
#endif
    float3 n = tex2D(s_Normal, uv.xy).xyz * 2.0 - 1.0;
    float3 l = normalize(toLight.xyz);
    float attenuation = saturate(1.0 - dot(toLight.xyz, toLight.xyz));
#if LTYPE == 1
    attenuation *= saturate(dot(-l, g_SpotDir.xyz) * g_SpotCone.x + g_SpotCone.y);
#endif
#if defined(CLUP) && CLUP
    float3 p = float3(dot(g_Projection[0], float4(world, 1)), dot(g_Projection[1], float4(world, 1)),
                      dot(g_Projection[2], float4(world, 1)));
    attenuation *= tex2D(s_Projected, p.xy / p.z).r;
#endif
#ifdef SHADOW
    attenuation *= tex2D(s_OmniShadow, uv.xy).r;
#endif
    float ndotl = saturate(dot(n, l));
#ifdef DSIDE
    ndotl = ndotl * g_BackFace.x + g_BackFace.y;
#endif
#ifdef DERM
    albedo.rgb += tex2D(s_Subdermal, uv.xy).rgb * g_Translucency.y * saturate(-dot(n, l) + g_Rim.w);
#endif
    float specular = pow(ndotl, g_Specular.w) + g_SpecularBias.x;
#ifdef ASMAP
    specular *= tex2D(s_AlphaSpecular, uv.xy).g;
#endif
    return float4((albedo.rgb * g_Diffuse.rgb * ndotl + g_Specular.rgb * specular) * attenuation, albedo.a);
}
