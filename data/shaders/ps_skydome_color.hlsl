// The colour dome's pixels: c4 the sky fog; with DISTCLOUD the static sky
// colour map on sampler 0 lit by c0-c3.
#include "common.hlsl"

float4 g_Fog : register(c4);
#if defined(DISTCLOUD)
float4 g_Static[4] : register(c0);
sampler2D s_Static : register(s0);
#endif

float4 main(float4 color : COLOR0
#if defined(DISTCLOUD)
            , float2 uv : TEXCOORD0
#endif
) : COLOR0
{
#if defined(DISTCLOUD)
    float4 t = tex2D(s_Static, uv);
    color.rgb = lerp(color.rgb, t.rgb * g_Static[0].rgb, t.a * g_Static[0].a);
#endif
    return color;
}
