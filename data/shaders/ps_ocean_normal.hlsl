// The height map from the spatial wave field (s0): red the height (the
// field's real part with the sign (-1)^(x+y) of the centred spectrum taken
// off), green and blue the normal's x and y, alpha the foam where the
// slope along the wind (c1.xy) is steep: saturate(slope * c1.w)^c1.z less
// c0.z. c0.xy is the texel size. FOAM and the blur passes are requested
// for the shader cache only.
#include "common.hlsl"

float4 g_Texel : register(c0);
float4 g_Wind : register(c1);
sampler2D s_Field : register(s0);

float Height(float2 uv)
{
    float2 cell = floor(uv / g_Texel.xy);
    float sign = fmod(cell.x + cell.y, 2.0) >= 1.0 ? -1.0 : 1.0;
    return tex2D(s_Field, uv).r * sign;
}

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float height = Height(uv);
    float dx = 0.5 * (Height(uv + float2(g_Texel.x, 0)) - Height(uv - float2(g_Texel.x, 0)));
    float dy = 0.5 * (Height(uv + float2(0, g_Texel.y)) - Height(uv - float2(0, g_Texel.y)));
    float3 normal = normalize(float3(-dx, -dy, 1.0));
    float foam = saturate(pow(saturate(abs(dx * g_Wind.x + dy * g_Wind.y) * g_Wind.w), g_Wind.z) - g_Texel.z);
    return float4(height, normal.xy, foam);
}
