// The god rays over the frame: the frame copy (sampler 2) plus the blurred
// mask (sampler 1) in the colour c0, with the overburn c7. DEBUG shows the
// blurred image alone.
#include "common.hlsl"

float4 g_Color : register(c0);
float4 g_Texel : register(c2);
float4 g_Map : register(c3);
float4 g_Sun : register(c5);
float4 g_Overburn : register(c7);
sampler2D s_Rays : register(s1);
sampler2D s_Frame : register(s2);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 rays = tex2D(s_Rays, uv * g_Map.xy + g_Map.zw) * g_Color;
#if defined(DEBUG)
    return rays;
#else
    return tex2D(s_Frame, uv) + rays * (1 + saturate(g_Overburn.x + g_Overburn.y) * g_Overburn.z);
#endif
}
