// Widget quads: the vertex colour, times the texture with TEXTURE; c1 = 1
// takes the alpha from the texture, 0 from the colour. CLIP discards pixels
// outside the clip rectangle c4 (left, top, right, bottom).
#include "common.hlsl"

sampler2D g_Texture : register(s0);
float4 g_AlphaFromTexture : register(c1);
float4 g_Clip : register(c4);

float4 main(float4 colour : COLOR0, float2 uv : TEXCOORD0, float2 pixel : TEXCOORD1) : COLOR0
{
#if defined(CLIP) && CLIP
    clip(float4(pixel - g_Clip.xy, g_Clip.zw - pixel));
#endif
    float4 result = colour;
#if defined(TEXTURE) && TEXTURE
    float4 texel = tex2D(g_Texture, uv);
    result.rgb *= texel.rgb;
    result.a = lerp(colour.a, colour.a * texel.a, g_AlphaFromTexture.x);
#endif
    result.rgb *= result.a;
    return result;
}
