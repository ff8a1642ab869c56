// Ambient pass of the lit surfaces. Projection c16-c19, view c20-c22, eye
// c31, object rows c32-c34 (INST: four registers per instance from c32,
// the instance number in the second stream), ambient direction c12, fog
// c0-c3, texture-coordinate matrix c6-c9 when b0. SHADOW passes the sun's
// shadow-map coordinates (c25-c30); TC2 a second UV set; TREE sways the
// vertices; NOTANGENT/EXTR/NOTCCOMPRESS are the flat form (float UVs,
// extrusion by c13).
// SKIN: skinned vertices, weighted bones from c36 (mask c4-c5).
#include "common.hlsl"
#include "skinning.hlsl"

float4 g_Fog[4] : register(c0);
float4 g_TCMatrix[4] : register(c6);
float4 g_AmbientDir : register(c12);
float4 g_Extrude : register(c13);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_Eye : register(c31);
float4 g_Objects[216] : register(c32);
bool g_TCMod : register(b0);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float3 light : TEXCOORD1;
    float4 fog : TEXCOORD2;
};

Out main(float3 position : POSITION, float3 normal : NORMAL, float2 uv0 : TEXCOORD0
#ifdef TC2
         , float2 uv1 : TEXCOORD1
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
#ifdef EXTR
    position += normal * g_Extrude.x;
#endif
#ifdef TREE
    position.xy += g_Objects[base + 3].xy * position.z * 0.01;
#endif
    float3 world = mul(object, float4(position, 1.0));
    Out o;
    o.position = mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
    o.uv = float4(uv0, 0, 0);
#ifdef TC2
    o.uv.zw = uv1;
#endif
    if (g_TCMod)
        o.uv.xy = float2(dot(float4(uv0, 1, 0), g_TCMatrix[0]), dot(float4(uv0, 1, 0), g_TCMatrix[1]));
    o.light = g_AmbientDir.xyz;
    o.fog = float4(g_Fog[0].rgb, saturate(distance(world, g_Eye.xyz) * g_Fog[2].x + g_Fog[2].y));
#ifdef SHADOW
    o.fog.w *= 1.0;
#endif
    return o;
}
