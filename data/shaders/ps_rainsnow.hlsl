// Rain and snow: the drop or flake texture on stage 0 read by the texture
// mode (none: alpha is the opacity, blue the luminance; REFRACT: alpha,
// normal in green and blue, luminance; COLOR: plain colour), tinted by c1
// (colour, opacity). REFRACT bends the picture copy of stage 1 by c2 and
// colours it by the spectrum of stage 2. SOFT fades near the scene's depth
// (stage 3, c0 the depth parameters, c3 range / distance and bias).
#include "common.hlsl"

float4 g_DepthParams : register(c0);
float4 g_Colour : register(c1);
float4 g_Refract : register(c2);
float4 g_Soft : register(c3);
float4 g_Texel : register(c4);
sampler2D s_Drop : register(s0);
sampler2D s_Behind : register(s1);
sampler2D s_Spectrum : register(s2);
sampler2D s_Depth : register(s3);

float4 main(float2 uv : TEXCOORD0, float4 colour : TEXCOORD1, float4 screen : TEXCOORD2) : COLOR0
{
    const float4 texel = tex2D(s_Drop, uv);
#if defined(COLOR)
    float4 result = texel * g_Colour;
#elif defined(REFRACT)
    const float2 bend = (texel.gb * 2.0 - 1.0) * g_Refract.xy;
    const float3 behind = tex2D(s_Behind, screen.xy / screen.w + bend).rgb;
    const float3 spectrum = tex2D(s_Spectrum, float2(texel.b, 0.5)).rgb;
    float4 result = float4(behind * spectrum * g_Colour.rgb, texel.a * g_Colour.a);
#else
    float4 result = float4(g_Colour.rgb * texel.b, texel.a * g_Colour.a);
#endif
    result.rgb *= colour.rgb;
    result.a *= colour.a;
#ifdef SOFT
    const float scene = tex2D(s_Depth, screen.xy / screen.w + g_Texel.zw).r;
    result.a *= saturate(scene * g_Soft.x + g_Soft.y - screen.w * g_DepthParams.x);
#endif
    return result;
}
