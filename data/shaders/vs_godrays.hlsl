// The full-screen quad of the god-ray passes; c108-c111 the far frustum
// corners.
#include "common.hlsl"

float4 g_Corners[4] : register(c108);

void main(float2 corner : POSITION, out float4 oPos : POSITION, out float2 oUV : TEXCOORD0, out float3 oRay : TEXCOORD1)
{
    oPos = float4(corner, 0.0, 1.0);
    oUV = corner * float2(0.5, -0.5) + 0.5;
    oRay = g_Corners[0].xyz;
}
