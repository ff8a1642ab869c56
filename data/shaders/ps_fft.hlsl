// One radix-2 stage over the rows: out = first + W * second, the two inputs
// from the lookup table (s2: green first, red second) and W from the
// twiddle tables (s3 real, s4 imaginary), all at the stage's row c0.x.
#include "common.hlsl"

float4 g_Stage : register(c0);
sampler2D s_Source : register(s0);
sampler2D s_Lookup : register(s2);
sampler2D s_TwiddleReal : register(s3);
sampler2D s_TwiddleImaginary : register(s4);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float2 pair = tex2D(s_Lookup, float2(uv.x, g_Stage.x)).rg;
    float2 w = float2(tex2D(s_TwiddleReal, float2(uv.x, g_Stage.x)).r,
                      tex2D(s_TwiddleImaginary, float2(uv.x, g_Stage.x)).r);
    float2 a = tex2D(s_Source, float2(pair.g, uv.y)).rg;
    float2 b = tex2D(s_Source, float2(pair.r, uv.y)).rg;
    return float4(a + float2(w.x * b.x - w.y * b.y, w.x * b.y + w.y * b.x), 0.0, 0.0);
}
