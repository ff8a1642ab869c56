// Depth and shadow-map pass: position only, or with the UVs of an
// alpha-tested material (ALPHATEST, TC2). Object rows from c32 (INST: per
// instance); NOTANGENT/EXTR/NOTCCOMPRESS the flat form (extrusion by c13).
// SKIN: skinned vertices, weighted bones from c36 (mask c4-c5).
#include "common.hlsl"
#include "skinning.hlsl"

float4 g_Extrude : register(c13);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_Objects[216] : register(c32);

struct Out {
    float4 position : POSITION;
    float4 uvDepth : TEXCOORD0;
};

Out main(float3 position : POSITION
#ifdef ALPHATEST
         , float2 uv0 : TEXCOORD0
#endif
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
    o.uvDepth = float4(0, 0, o.position.z, o.position.w);
#ifdef ALPHATEST
    o.uvDepth.xy = uv0;
#endif
    return o;
}
