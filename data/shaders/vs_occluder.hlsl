// Occluder boxes into the depth buffer: the cube from -1 to 1 mapped into
// the box c6 (minimum) to c7 (maximum), then through the occluder's
// placement c32-c34, the view c20-c22 and the projection c16-c19.
#include "common.hlsl"

float4 g_BoxMin : register(c6);
float4 g_BoxMax : register(c7);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float3x4 g_Placement : register(c32);

float4 main(float3 position : POSITION) : POSITION
{
    float3 local = lerp(g_BoxMin.xyz, g_BoxMax.xyz, position * 0.5 + 0.5);
    float3 world = mul(g_Placement, float4(local, 1.0));
    return mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
}
