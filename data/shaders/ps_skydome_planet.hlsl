// The planet disc (sampler 0), its normal map (sampler 1) and glow
// (sampler 2): c0 the sphere modifiers and opacity, c1 the colour, c2 the
// sky fog and the sun glow. PLANET shades the sphere.
#include "common.hlsl"

float4 g_Sphere : register(c0);
float4 g_Color : register(c1);
float4 g_Fog : register(c2);
sampler2D s_Diffuse : register(s0);
sampler2D s_Normal : register(s1);
sampler2D s_Glow : register(s2);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 c = tex2D(s_Diffuse, uv) * g_Color;
#if defined(PLANET)
    c.rgb *= saturate(tex2D(s_Normal, uv).z);
#endif
    c.a *= g_Sphere.w;
    return c;
}
