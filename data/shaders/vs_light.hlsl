// Light pass of the lit surfaces: LTYPE 0 point, 1 spot, 2 directional;
// CLUP a projected light texture; TC2 a second UV set. INST, SKIN, TREE,
// PLANTS as for the ambient pass.
#include "lit_common.hlsl"

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float3 toLight : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float3 world : TEXCOORD3;
};

Out main(float3 position : POSITION, float4 weights : BLENDWEIGHT, float4 indices : BLENDINDICES,
         float4 normal : NORMAL, float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1, float4 instance : TEXCOORD2)
{
    Out o;
    float3x4 object = ObjectMatrix(instance, weights, indices);
    float3 world = mul(object, float4(position, 1.0));
    o.position = ClipPosition(world);
    o.uv = float4(TexCoord(uv0), uv1);
#if defined(LTYPE) && LTYPE == 2
    o.toLight = -g_LightDir.xyz;
#else
    o.toLight = (g_LightPos.xyz - world) * g_LightPos.w;
#endif
    o.normal = mul((float3x3)object, normal.xyz * 2.0 - 1.0);
    o.world = world;
    return o;
}
