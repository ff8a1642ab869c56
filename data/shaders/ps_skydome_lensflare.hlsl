// A lens flare image (sampler 0) in the colour c0.
#include "common.hlsl"

float4 g_Color : register(c0);
sampler2D s_Flare : register(s0);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(s_Flare, uv) * g_Color;
}
