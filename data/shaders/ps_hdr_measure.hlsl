// The brightness measure: drawn over a 256 x 4 target, each column passes
// when the selected channel (c0) of the reduced image (stage 1, luminance
// in alpha scaled to 0-255) reaches the column's gradient value (stage 0),
// so an occlusion query counts four pixels per level of brightness. c1
// holds half a texel of the reduced image.
#include "common.hlsl"

float4 g_Selector : register(c0);
float4 g_HalfTexel : register(c1);
sampler2D s_Gradient : register(s0);
sampler2D s_Level : register(s1);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    const float threshold = tex2D(s_Gradient, float2(uv.x, 0.5)).r;
    const float4 level = tex2D(s_Level, g_HalfTexel.xw);
    const float value = dot(float4(level.a, level.a, max(level.r, max(level.g, level.b)), 0.0), g_Selector);
    clip(value - threshold);
    return float4(value, value, value, 1.0);
}
