// Sprites: colour texture s0 times the colour c2, plus the emissive colour
// c4 (w: alpha bias), fogged by the vertex shader's fog. c0 the depth
// parameters, c14 the target's texel size. SOFT: faded against the depth
// texture s1 by c11 (scale, offset). SHADOW: the sun's shadow map s6 with
// its parameters c1 and the rotation noise s7. SALPHA: the soft alpha-test
// edge c12 (scale, offset, reference, width).
#include "common.hlsl"

float4 g_DepthParams : register(c0);
float4 g_ShadowParams : register(c1);
float4 g_Color : register(c2);
float4 g_Emissive : register(c4);
float4 g_Soft : register(c11);
float4 g_SoftAlpha : register(c12);
float4 g_Texel : register(c14);
sampler2D s_Color : register(s0);
sampler2D s_Depth : register(s1);
sampler2D s_Shadow : register(s6);
sampler2D s_ShadowRot : register(s7);

float4 main(float4 uv : TEXCOORD0, float4 screen : TEXCOORD1, float4 fog : TEXCOORD2, float4 shadow : TEXCOORD3)
    : COLOR0
{
    float4 c = tex2D(s_Color, uv.xy) * g_Color;
    c.rgb += g_Emissive.rgb;
    c.a += g_Emissive.a;
#if defined(SHADOW) && SHADOW
    const float2 noise = tex2D(s_ShadowRot, screen.xy / screen.w * g_ShadowParams.zw).xy;
    c.rgb *= lerp(1.0, tex2D(s_Shadow, shadow.xy + noise * g_ShadowParams.x).r, g_ShadowParams.y);
#endif
#if defined(SOFT) && SOFT
    const float depth = tex2D(s_Depth, screen.xy / screen.w + g_Texel.zw).r * g_DepthParams.x;
    c.a *= saturate((depth - screen.z) * g_Soft.x + g_Soft.y);
#endif
#if defined(SALPHA) && SALPHA
    c.a = saturate(c.a * g_SoftAlpha.x + g_SoftAlpha.y);
#endif
    c.rgb = lerp(c.rgb, fog.rgb, fog.a);
    return c;
}
