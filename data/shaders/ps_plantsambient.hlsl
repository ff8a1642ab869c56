// Ambient pass of plants: back faces lit by c7 = (normal attenuation,
// 1 - it, 0, -back-face attenuation); MCMAP, ASMAP and SHADOW as for the
// lit surfaces.
#include "lit_common.hlsl"

float4 g_BackFace : register(c7);

float4 main(float4 uv : TEXCOORD0, float3 normal : TEXCOORD1, float4 shadow : TEXCOORD2, float fog : TEXCOORD3,
            float fade : TEXCOORD4, float face : VFACE) : COLOR0
{
    float4 albedo = tex2D(s_Diffuse, uv.xy);
#if defined(MCMAP) && MCMAP
    albedo.rgb *= tex2D(s_Diffuse2, uv.zw).rgb * 2.0;
#endif
    float3 light = g_Ambient.rgb;
#if defined(ASMAP) && ASMAP
    light *= tex2D(s_AS, uv.xy).r;
#endif
#if defined(SHADOW) && SHADOW
    light *= lerp(1.0, tex2Dproj(s_ShadowMap, shadow).r, g_ShadowPower.x);
#endif
    float n = UnpackNormal(tex2D(s_Normal, uv.xy)).z * g_BackFace.x + g_BackFace.y;
    light *= face > 0 ? n : n * -g_BackFace.w;
    return float4((albedo.rgb * g_Diffuse.rgb * light + g_Emissive.rgb) * (1.0 - fog), albedo.a);
}
