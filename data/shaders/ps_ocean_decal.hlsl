// Water decals: the normal map (s0) lit by the sun (c4 direction and
// intensity, c2 ambient, c3 diffuse), foam from the sea (s2, colour c5),
// the reflection on s6: the scene's reflection image (RREFL, screen
// coordinates from c6) or an environment cube. The scene depth (s3) fades
// the edges, the shadow map (s4) and noise (s5) darken. OPT0: the cheap
// form without foam and depth fade.
#include "common.hlsl"

float4 g_DepthParams : register(c0);
float4 g_ShadowParams : register(c1);
float4 g_Ambient : register(c2);
float4 g_Diffuse : register(c3);
float4 g_Sun : register(c4);
float4 g_Foam : register(c5);
float4 g_Screen : register(c6);
sampler2D s_Normal : register(s0);
sampler2D s_FoamMap : register(s2);
sampler2D s_Depth : register(s3);
#if defined(RREFL) && RREFL
sampler2D s_Reflection : register(s6);
#else
samplerCUBE s_Reflection : register(s6);
#endif

float4 main(float4 uv : TEXCOORD0, float4 world : TEXCOORD1, float4 fog : TEXCOORD2, float4 color : COLOR0,
            float2 pixel : VPOS) : COLOR0
{
    float3 n = normalize(tex2D(s_Normal, uv.xy).xyz * 2.0 - 1.0);
    float light = saturate(dot(n, -g_Sun.xyz)) * g_Sun.w;
    float3 lit = color.rgb * (g_Ambient.rgb + g_Diffuse.rgb * light);
#if defined(RREFL) && RREFL
    float3 reflected = tex2D(s_Reflection, pixel * g_Screen.xy + g_Screen.zw + n.xy * 0.02).rgb;
#else
    float3 reflected = texCUBE(s_Reflection, reflect(normalize(world.xyz), n)).rgb;
#endif
    float alpha = color.a;
#if !defined(OPT0) || !OPT0
    lit = lerp(lit, g_Foam.rgb, tex2D(s_FoamMap, uv.zw).a);
    alpha *= saturate((tex2D(s_Depth, pixel * g_Screen.xy + g_Screen.zw).r - world.w) * g_DepthParams.x);
#endif
    return float4(lerp(lit + reflected * 0.25, fog.rgb, fog.a), alpha);
}
