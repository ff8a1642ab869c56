// A pixel shader that outputs the colour of c2 (debug shapes, occlusion
// boxes and plain fills).
// ALPHATEST discards by the alpha reference; SHADOW=n selects the shadow
// variant.
#include "common.hlsl"

float4 g_Color : register(c2);

float4 main() : COLOR0
{
    float4 color = g_Color;
#ifdef ALPHATEST
    clip(color.a - 0.5);
#endif
#if defined(SHADOW) && SHADOW
    color.rgb *= 0.5;
#endif
    return color;
}
