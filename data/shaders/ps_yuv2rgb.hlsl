// Video frames: luminance and the two colour differences from three
// samplers, turned into red, green and blue.
#include "common.hlsl"

sampler2D g_Y : register(s0);
sampler2D g_U : register(s1);
sampler2D g_V : register(s2);

float4 main(float4 colour : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
    float y = tex2D(g_Y, uv).r - 0.0625;
    float u = tex2D(g_U, uv).r - 0.5;
    float v = tex2D(g_V, uv).r - 0.5;
    float3 rgb = float3(1.164 * y + 1.596 * v, 1.164 * y - 0.392 * u - 0.813 * v, 1.164 * y + 2.017 * u);
    return float4(rgb, 1.0) * colour;
}
