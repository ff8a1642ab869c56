// The god-ray mask: the bright sky of the frame copy (sampler 2) near the
// sun c0, limited by c1, in the kernel (sampler 0).
#include "common.hlsl"

float4 g_Sun : register(c0);
float4 g_Limit : register(c1);
sampler2D s_Kernel : register(s0);
sampler2D s_Frame : register(s2);

float4 main(float2 uv : TEXCOORD0, float2 screen : VPOS) : COLOR0
{
    return tex2D(s_Frame, uv) * tex2D(s_Kernel, uv).a;
}
