// Debug shapes: positions only, placed by a 3 x 4 object matrix (c32-c34),
// the camera's view (c20-c22) and projection (c16-c19), pushed toward the
// viewer by the depth offset in c0.z. PERSP marks the variant for
// perspective cameras.
#include "common.hlsl"

float4 g_Offset : register(c0);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float3x4 g_Object : register(c32);

float4 main(float3 position : POSITION) : POSITION
{
    float3 world = mul(g_Object, float4(position, 1.0));
    float3 view = mul(g_View, float4(world, 1.0));
    float4 clip = mul(float4(view, 1.0), g_Projection);
#ifdef PERSP
    clip.z += g_Offset.z * 0.0001 * clip.w;
#else
    clip.z -= g_Offset.z;
#endif
    return clip;
}
