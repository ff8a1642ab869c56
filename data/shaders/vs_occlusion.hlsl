// Occlusion boxes: a square (x = 0, y and z = +-1) scaled by c35.xy, turned
// by the view's rows and moved relative to the camera (c32-c34), then through
// the view (c20-c22) and the view-projection (c16-c19).
#include "common.hlsl"

float4x4 g_ViewProjection : register(c16);
float3x4 g_View : register(c20);
float3x4 g_Box : register(c32);
float4 g_Size : register(c35);

float4 main(float3 position : POSITION) : POSITION
{
    float3 corner = float3(0.0, position.y * g_Size.x, position.z * g_Size.y);
    float3 world = mul(g_Box, float4(corner, 1.0));
    return mul(float4(world, 1.0), g_ViewProjection);
}
