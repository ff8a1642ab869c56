// The terrain's debug overlays blended in order: DEBUG_OVERLAYS = count - 1.
#include "common.hlsl"

sampler2D s_TerrOverlays[8] : register(s0);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 color = tex2D(s_TerrOverlays[0], uv);
#if defined(DEBUG_OVERLAYS) && DEBUG_OVERLAYS >= 1
    float4 next = tex2D(s_TerrOverlays[1], uv);
    color = lerp(color, next, next.a);
#endif
#if defined(DEBUG_OVERLAYS) && DEBUG_OVERLAYS >= 2
    next = tex2D(s_TerrOverlays[2], uv);
    color = lerp(color, next, next.a);
#endif
#if defined(DEBUG_OVERLAYS) && DEBUG_OVERLAYS >= 3
    next = tex2D(s_TerrOverlays[3], uv);
    color = lerp(color, next, next.a);
#endif
    return color;
}
