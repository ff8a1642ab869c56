// Ambient pass of the Fresnel surface: the eye vector (c31) for the Fresnel
// weight, object rows from c32 (INST: four registers per instance, the
// instance number in the second stream), ambient direction c12, fog c0-c3.
// TC2: a second UV set.
#include "common.hlsl"

float4 g_Fog[4] : register(c0);
float4 g_AmbientDir : register(c12);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_Eye : register(c31);
float4 g_Objects[216] : register(c32);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float3 toEye : TEXCOORD1;
    float3 light : TEXCOORD2;
};

Out main(float3 position : POSITION, float2 uv0 : TEXCOORD0
#ifdef TC2
         , float2 uv1 : TEXCOORD1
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
    float3 world = mul(object, float4(position, 1.0));
    Out o;
    o.position = mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
    o.uv = float4(uv0, 0, 0);
#ifdef TC2
    o.uv.zw = uv1;
#endif
    o.toEye = g_Eye.xyz - world;
    o.light = g_AmbientDir.xyz;
    return o;
}
