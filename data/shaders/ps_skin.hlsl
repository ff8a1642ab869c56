// Ambient pass of skin: the lit ambient term plus fake subsurface
// scattering from the subdermal texture (sampler 8, its alpha the skin
// mask): rim (c20 x power, y bias, z weight), lambert bias (c20.w) and
// light translucency (c21). DDERM shows the diffuse contribution alone,
// DDERM2 the scattering terms (red rim, green lambert, blue translucency).
#include "lit_common.hlsl"

float4 g_Rim : register(c20);
float4 g_Translucency : register(c21);
sampler2D s_Subdermal : register(s8);

float4 main(float4 uv : TEXCOORD0, float3 normal : TEXCOORD1, float4 shadow : TEXCOORD2,
            float fog : TEXCOORD3) : COLOR0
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
    float4 sub = tex2D(s_Subdermal, uv.xy);
    float3 n = normalize(normal);
    float rim = pow(saturate(1.0 - abs(n.z) + g_Rim.y), g_Rim.x) * g_Rim.z;
    float lambert = saturate(g_Rim.w - abs(n.z));
    float translucency = g_Translucency.x * g_Translucency.y;
    float3 scatter = sub.rgb * sub.a * (rim + lambert + translucency);
    float3 diffuse = albedo.rgb * g_Diffuse.rgb * light + g_Emissive.rgb;
#ifdef DDERM2
    return float4(rim, lambert, translucency, 1.0);
#elif defined(DDERM)
    return float4(diffuse, albedo.a);
#else
    return float4((diffuse + scatter) * (1.0 - fog), albedo.a * g_Diffuse.a);
#endif
}
