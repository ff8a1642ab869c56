// A lens flare quad: c94 its position and size on screen, c93 its
// rotation, c105 the stereo depth. GRAYS_CLIP draws the god-ray quad over
// the whole clip space.
#include "common.hlsl"

float4 g_Rotation : register(c93);
float4 g_Place : register(c94);
float4 g_Stereo : register(c105);

void main(float2 corner : POSITION, out float4 oPos : POSITION, out float2 oUV : TEXCOORD0)
{
#if defined(GRAYS_CLIP)
    oPos = float4(corner, 0.0, 1.0);
#else
    float2 r = float2(dot(corner, g_Rotation.xy), dot(corner, g_Rotation.zw));
    oPos = float4(g_Place.xy + r * g_Place.zw, 0.0, 1.0);
#endif
    oUV = corner * float2(0.5, -0.5) + 0.5;
}
