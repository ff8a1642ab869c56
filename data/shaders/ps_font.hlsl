// Glyphs: the colour times the glyph texture's alpha. CLIP discards pixels
// outside c4 (left, top, right, bottom); SHADOW darkens around the glyph
// with the eight weighted samples c8-c15 in the shadow colour c5.
#include "common.hlsl"

sampler2D g_Glyphs : register(s0);
float4 g_Clip : register(c4);
float4 g_ShadowColour : register(c5);
float4 g_Samples[8] : register(c8);

float4 main(float4 colour : COLOR0, float2 uv : TEXCOORD0, float2 pixel : TEXCOORD1) : COLOR0
{
#if defined(CLIP) && CLIP
    clip(float4(pixel - g_Clip.xy, g_Clip.zw - pixel));
#endif
    float alpha = tex2D(g_Glyphs, uv).a;
    float4 result = float4(colour.rgb, colour.a * alpha);
#if defined(SHADOW) && SHADOW
    float shadow = 0.0;
    for (int i = 0; i < 8; ++i)
        shadow += tex2D(g_Glyphs, uv + g_Samples[i].xy).a * g_Samples[i].z;
    float4 dark = g_ShadowColour * saturate(shadow) * colour.a;
    result = lerp(dark, result, alpha);
#endif
    result.rgb *= result.a;
    return result;
}
