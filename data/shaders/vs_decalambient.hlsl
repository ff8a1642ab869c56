// Ambient pass of the decals: object rows c32-c34 (TREE: instance
// information c35), view c20-c22 and projection c16-c19, the eye c31, the
// ambient light's direction c12, the fog block c0-c3, the distance fade
// c23 (start, -, -, 1 / span) and the texture-coordinate matrix c6-c9 (b0).
// SHADOW: shadow-map coordinates from c25-c30 and the terrain shadow
// (c24, vertex sampler 3). VERTALPHA: the vertex alpha reaches the pixel
// shader.
#include "common.hlsl"

float4 g_Fog[4] : register(c0);
float4 g_TexMatrix[4] : register(c6);
float4 g_AmbientDir : register(c12);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_DistanceFade : register(c23);
float4 g_TerrainShadow : register(c24);
float3x4 g_ShadowViewProj[2] : register(c25);
float4 g_Eye : register(c31);
float3x4 g_Object : register(c32);
float4 g_Instance : register(c35);
bool g_TexAnim : register(b0);
sampler2D s_TerrainShadow : register(s3);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float3 light : TEXCOORD1;
    float4 fog : TEXCOORD2;
    float4 shadow : TEXCOORD3;
    float4 color : COLOR0;
};

Out main(float3 position : POSITION, float4 normal : NORMAL, float4 tangent : TANGENT, float4 binormal : BINORMAL,
         float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1)
{
    float3 world = mul(g_Object, float4(position, 1.0));
#if defined(TREE)
    world += g_Instance.xyz * g_Instance.w;
#endif
    Out o;
    o.position = mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
    float2 uv = uv0 / 2048.0;
    if (g_TexAnim)
        uv = float2(dot(float4(uv, 1, 0), g_TexMatrix[0]), dot(float4(uv, 1, 0), g_TexMatrix[1]));
    const float distance = length(world - g_Eye.xyz);
    o.uv = float4(uv, uv1 / 2048.0);
    o.light = -g_AmbientDir.xyz;
    o.fog = float4(g_Fog[0].rgb, saturate(distance * g_Fog[2].x + g_Fog[2].y) * g_Fog[0].a);
    o.shadow = 0;
#if defined(SHADOW) && SHADOW
    o.shadow = float4(mul(g_ShadowViewProj[0], float4(world, 1.0)), g_TerrainShadow.x);
#endif
    // The fade towards the end of the depth texture's distance.
    o.color = float4(1, 1, 1, 1.0 - saturate((distance - g_DistanceFade.x) * g_DistanceFade.w));
#if defined(VERTALPHA) && VERTALPHA
    o.color.a *= normal.w;
#endif
    return o;
}
