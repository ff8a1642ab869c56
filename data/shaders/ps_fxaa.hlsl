// Anti-aliasing of the current image by its luminance edges: the neighbours
// one texel away (offsets in c0) decide the blend along the edge. FULL
// searches further along the edge; DEBUG shows the edges found in red.
#include "common.hlsl"

float4 g_Texel : register(c0);
sampler2D s_Image : register(s0);

static const float3 LUMINANCE = float3(0.299, 0.587, 0.114);

float Luma(float2 uv)
{
    return dot(tex2D(s_Image, uv).rgb, LUMINANCE);
}

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    const float4 centre = tex2D(s_Image, uv);
    const float n = Luma(uv + float2(0.0, -g_Texel.y));
    const float s = Luma(uv + float2(0.0, g_Texel.y));
    const float e = Luma(uv + float2(g_Texel.x, 0.0));
    const float w = Luma(uv + float2(-g_Texel.x, 0.0));
    const float edge = abs(n + s - 2.0 * dot(centre.rgb, LUMINANCE)) + abs(e + w - 2.0 * dot(centre.rgb, LUMINANCE));
#ifdef FULL
    const float reach = 2.0;
#else
    const float reach = 1.0;
#endif
    const float2 along = abs(n - s) > abs(e - w) ? float2(g_Texel.x, 0.0) : float2(0.0, g_Texel.y);
    float4 blended = 0.5 * (tex2D(s_Image, uv + along * reach) + tex2D(s_Image, uv - along * reach));
    float4 color = lerp(centre, blended, saturate(edge * 4.0));
#ifdef DEBUG
    color = lerp(color, float4(1.0, 0.0, 0.0, 1.0), saturate(edge * 4.0));
#endif
    return color;
}
