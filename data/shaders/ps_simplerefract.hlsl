// Refraction sprites: the render view s2 sampled at the screen position
// displaced by the refraction texture s0 (MAP2: itself displaced by the
// second map s3 scaled by c15), scaled by c10.xy and, with the fall-off,
// by the vertex shader's distance term. c2 the colour; COLOR: times the
// colour texture s4. CHROMA: red and blue read at the offsets scaled by
// c10.z and c10.w. CLAMP: the coordinates stay in the viewport c16 (left,
// top, right, bottom). SOFT: faded against the depth texture s1 by c11.
// c14 the target's texel size.
#include "common.hlsl"

float4 g_Color : register(c2);
float4 g_Scale : register(c10);
float4 g_Soft : register(c11);
float4 g_Texel : register(c14);
float4 g_Map2Scale : register(c15);
float4 g_Clamp : register(c16);
sampler2D s_Refract : register(s0);
sampler2D s_Depth : register(s1);
sampler2D s_View : register(s2);
sampler2D s_Refract2 : register(s3);
sampler2D s_Diffuse : register(s4);

float2 Clamped(float2 uv)
{
#if defined(CLAMP) && CLAMP
    return clamp(uv, g_Clamp.xy, g_Clamp.zw);
#else
    return uv;
#endif
}

float4 main(float4 uv : TEXCOORD0, float4 screen : TEXCOORD1) : COLOR0
{
    float2 tc = uv.xy;
#if defined(MAP2) && MAP2
    tc += (tex2D(s_Refract2, uv.xy).xy * 2.0 - 1.0) * g_Map2Scale.xy;
#endif
    const float2 offset = (tex2D(s_Refract, tc).xy * 2.0 - 1.0) * g_Scale.xy * uv.z;
    const float2 base = screen.xy / screen.w + g_Texel.zw;
    float4 c = tex2D(s_View, Clamped(base + offset));
#if defined(CHROMA) && CHROMA
    c.r = tex2D(s_View, Clamped(base + offset * g_Scale.z)).r;
    c.b = tex2D(s_View, Clamped(base + offset * g_Scale.w)).b;
#endif
    c *= g_Color;
#if defined(COLOR) && COLOR
    c *= tex2D(s_Diffuse, uv.xy);
#endif
#if defined(SOFT) && SOFT
    c.a *= saturate((tex2D(s_Depth, base).r - screen.z) * g_Soft.x + g_Soft.y);
#endif
    return c;
}
