// Ambient pass of the lit surfaces: diffuse x (ambient + emissive), MCMAP
// a second diffuse map (lerped by its alpha when b0), ASMAP an
// ambient/specular map, OVERLAY an overlay map, SHADOW the sun's shadow;
// DSIDE lights back faces attenuated (c17).
#include "lit_common.hlsl"

#ifdef DSIDE
float4 g_BackFace : register(c17);
#endif

float4 main(float4 uv : TEXCOORD0, float3 normal : TEXCOORD1, float4 shadow : TEXCOORD2, float fog : TEXCOORD3,
            float face : VFACE) : COLOR0
{
    float4 albedo = tex2D(s_Diffuse, uv.xy);
#if defined(MCMAP) && MCMAP
    float4 mc = tex2D(s_Diffuse2, uv.zw);
    albedo.rgb = g_LerpMC ? lerp(albedo.rgb, mc.rgb, mc.a) : albedo.rgb * mc.rgb * 2.0;
#endif
    float3 light = g_Ambient.rgb;
#if defined(ASMAP) && ASMAP
    light *= tex2D(s_AS, uv.xy).r;
#endif
#if defined(SHADOW) && SHADOW
    light *= lerp(1.0, tex2Dproj(s_ShadowMap, shadow).r, g_ShadowPower.x);
#endif
#ifdef DSIDE
    light *= face > 0 ? 1.0 : g_BackFace.w;
#endif
    float4 color = float4(albedo.rgb * g_Diffuse.rgb * light + g_Emissive.rgb, albedo.a * g_Diffuse.a);
#if defined(OVERLAY) && OVERLAY
    color.rgb *= tex2D(s_Overlay, uv.xy).rgb * 2.0;
#endif
    color.rgb = lerp(color.rgb, float3(0.0, 0.0, 0.0), fog);
    return color;
}
