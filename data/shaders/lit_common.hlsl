// Registers and helpers of the skin and plants shaders (the lit surface
// family). Vertex side: fog block c0-c3, bone-weight mask c4-c5,
// texture-coordinate matrix c6-c9 (switch b0), light position c11 and
// direction c12, projection c16-c19, view c20-c22, terrain shadow c24,
// shadow view-projections c25-c30, eye c31, per-object block c32-c35 (four
// registers per instance with INST), bone matrices from c36 (SKIN).
// Pixel side: depth parameters c0, shadow-map parameters c1, material
// colours c2-c4, specular c5-c6, reflection tint c7, shadow power or
// fresnel c10, spot direction and cone c11-c12, light projection c13-c15.
#ifndef LIT_COMMON_HLSL
#define LIT_COMMON_HLSL
#include "common.hlsl"
#include "skinning.hlsl"

#ifdef __PS__
float4 g_DepthParams : register(c0);
float4 g_ShadowMapParams : register(c1);
float4 g_Diffuse : register(c2);
float4 g_Ambient : register(c3);
float4 g_Emissive : register(c4);
float4 g_Specular : register(c5);
float4 g_SpecularBias : register(c6);
float4 g_ReflectionTint : register(c7);
float4 g_ShadowPower : register(c10);
float4 g_SpotDir : register(c11);
float4 g_SpotCone : register(c12);
float3x4 g_LightProjection : register(c13);
bool g_LerpMC : register(b0);
sampler2D s_Diffuse : register(s0);
sampler2D s_Normal : register(s1);
sampler2D s_Diffuse2 : register(s2);
sampler2D s_AS : register(s3);
sampler2D s_Overlay : register(s4);
sampler2D s_ShadowMap : register(s6);
sampler2D s_ShadowRot : register(s7);

float3 UnpackNormal(float4 n)
{
    return normalize(n.xyz * 2.0 - 1.0);
}
#else
float4 g_FogColor : register(c0);
float4 g_FogBack : register(c1);
float4 g_FogLerp : register(c2);
float4 g_FogDir : register(c3);
float4x4 g_TCMatrix : register(c6);
bool g_TCAnim : register(b0);
float4 g_LightPos : register(c11);
float4 g_LightDir : register(c12);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_TerrainShadow : register(c24);
float3x4 g_ShadowViewProj[2] : register(c25);
float4 g_EyePos : register(c31);
float4 g_Objects[216] : register(c32);
// The world transform of the vertex: the instance's block with INST, the
// weighted bones with SKIN, else the one object block.
float3x4 ObjectMatrix(float4 instance, float4 weights, float4 indices)
{
#ifdef SKIN
    return SkinMatrix(weights, indices);
#elif defined(INST)
    int k = int(instance.x * 255.0) * 4;
    return float3x4(g_Objects[k], g_Objects[k + 1], g_Objects[k + 2]);
#else
    return float3x4(g_Objects[0], g_Objects[1], g_Objects[2]);
#endif
}

float4 ClipPosition(float3 world)
{
    float3 view = mul(g_View, float4(world, 1.0));
    return mul(float4(view, 1.0), g_Projection);
}

float2 TexCoord(float2 uv)
{
    return g_TCAnim ? mul(float4(uv, 0.0, 1.0), g_TCMatrix).xy : uv;
}

float Fog(float3 world)
{
    float d = length(world - g_EyePos.xyz);
    return saturate(d * g_FogLerp.x + g_FogLerp.y) * g_FogColor.w;
}
#endif

#endif
