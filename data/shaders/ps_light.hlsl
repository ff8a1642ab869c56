// Light pass of the lit surfaces: LTYPE 0 point, 1 spot (c11, c12), 2
// directional; CLUP a projected light texture (sampler 4, c13-c15); MCMAP,
// ASMAP as in the ambient pass; SHADOW the light's shadow map. DSIDE and
// PLANTS attenuate back faces, DERM adds the skin's scattering (c20, c21).
#include "lit_common.hlsl"

sampler2D s_LightTexture : register(s4);
#ifdef DERM
float4 g_Rim : register(c20);
float4 g_Translucency : register(c21);
sampler2D s_Subdermal : register(s8);
#endif

float4 main(float4 uv : TEXCOORD0, float3 toLight : TEXCOORD1, float3 normal : TEXCOORD2,
            float3 world : TEXCOORD3) : COLOR0
{
    float3 n = normalize(normal) * UnpackNormal(tex2D(s_Normal, uv.xy)).z;
    float3 l = normalize(toLight);
    float attenuation = saturate(1.0 - dot(toLight, toLight));
#if defined(LTYPE) && LTYPE == 1
    attenuation *= saturate(dot(-l, g_SpotDir.xyz) * g_SpotCone.x + g_SpotCone.y);
#endif
    float3 color = g_Diffuse.rgb * saturate(dot(n, l));
#if defined(CLUP) && CLUP
    color *= tex2Dproj(s_LightTexture, float4(mul(g_LightProjection, float4(world, 1.0)), 1.0)).rgb;
#endif
#ifdef DERM
    color += tex2D(s_Subdermal, uv.xy).rgb * g_Translucency.y * saturate(-dot(n, l) + g_Rim.w);
#endif
    float3 albedo = tex2D(s_Diffuse, uv.xy).rgb;
#if defined(MCMAP) && MCMAP
    albedo *= tex2D(s_Diffuse2, uv.zw).rgb * 2.0;
#endif
    float specular = pow(saturate(dot(n, l)), g_Specular.w) + g_SpecularBias.x;
#if defined(ASMAP) && ASMAP
    specular *= tex2D(s_AS, uv.xy).g;
#endif
    return float4((albedo * color + g_Specular.rgb * specular) * attenuation, 1.0);
}
