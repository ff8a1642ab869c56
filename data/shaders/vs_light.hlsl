// Light pass of the lit surfaces: light position and 1 / radius in c11,
// light direction in c12 (LTYPE 0 point, 1 spot, 2 directional), object
// rows from c32 (INST: per instance). CLUP projects the light's texture;
// TC2 a second UV set; TREE sways the vertices; PLANTS (with TREE) the
// plants' foliage.
// SKIN: skinned vertices, weighted bones from c36 (mask c4-c5).
#include "common.hlsl"
#include "skinning.hlsl"

float4 g_LightPos : register(c11);
float4 g_LightDir : register(c12);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_Objects[216] : register(c32);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 toLight : TEXCOORD1;
    float3 world : TEXCOORD2;
};

Out main(float3 position : POSITION, float3 normal : NORMAL, float2 uv0 : TEXCOORD0
#ifdef SKIN
         , float4 weights : BLENDWEIGHT, float4 indices : BLENDINDICES
#endif
#ifdef INST
         , float4 instance : TEXCOORD2
#endif
)
{
#ifdef INST
    const int base = (int)(instance.x * 255.0) * 4;
#else
    const int base = 0;
#endif
    float3x4 object = float3x4(g_Objects[base], g_Objects[base + 1], g_Objects[base + 2]);
#ifdef SKIN
    object = SkinMatrix(weights, indices);
#endif
    float3 world = mul(object, float4(position, 1.0));
    Out o;
    o.position = mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
    o.uv = float4(uv0, 0, 0);
#if LTYPE == 2
    o.toLight = float4(-g_LightDir.xyz, 1.0);
#else
    o.toLight = float4((g_LightPos.xyz - world) * g_LightPos.w, 1.0);
#endif
    o.world = world;
    return o;
}
