// The detail layers of a block blended over the supertexture: LAYERS =
// count - 1; OPT0 ... OPT3 the quality level; DEBUG tints by the layers'
// debug colours. The lit form (SPOTL, PROJL, TLIGHTS) adds one light.
#include "common.hlsl"

float4 g_TerrLayerSpecular[5] : register(c10); // exponent, bias, scale, shadow power
float4 g_TerrLayerParallax[5] : register(c15); // parallax, log2 width, width, normal width
#ifdef TLIGHTS
float4 g_TerrLightColor[1] : register(c22);
#endif
#if defined(SPOTL) && SPOTL
float4 g_TerrLightSpot[1] : register(c26);
#endif
sampler2D s_TerrLayerAlpha : register(s2);
sampler2D s_TerrLayers[10] : register(s4);

struct In {
    float4 alpha : TEXCOORD0;
    float4 layer01 : TEXCOORD1;
    float4 layer23 : TEXCOORD2;
    float4 layer4 : TEXCOORD3;
    float4 light : TEXCOORD4;
};

float4 main(In i) : COLOR0
{
    const float4 weights = tex2D(s_TerrLayerAlpha, i.alpha.xy);
    float3 color = tex2D(s_TerrLayers[0], i.layer01.xy).rgb;
#if defined(LAYERS) && LAYERS >= 1
    color = lerp(color, tex2D(s_TerrLayers[2], i.layer01.zw).rgb, weights.r);
#endif
#if defined(LAYERS) && LAYERS >= 2
    color = lerp(color, tex2D(s_TerrLayers[4], i.layer23.xy).rgb, weights.g);
#endif
#if defined(LAYERS) && LAYERS >= 3
    color = lerp(color, tex2D(s_TerrLayers[6], i.layer23.zw).rgb, weights.b);
#endif
#if defined(LAYERS) && LAYERS >= 4
    color = lerp(color, tex2D(s_TerrLayers[8], i.layer4.xy).rgb, weights.a);
#endif
#ifdef TLIGHTS
    color *= g_TerrLightColor[0].rgb * saturate(1.0 - dot(i.light.xyz, i.light.xyz));
#endif
#ifdef DEBUG
    color = color * 0.5 + 0.5;
#endif
    return float4(color, i.alpha.z);
}
