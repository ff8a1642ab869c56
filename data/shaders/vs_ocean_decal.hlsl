// Water decals: each vertex is a corner (x, y in -1..1) of its decal and a
// pair of indices into the decal registers from c36 (two per decal:
// centre x, y, size, angle; colour and alpha). The decal is laid on the
// water plane, widened by c33 (width, height multipliers) and lifted by the
// wave height map (vertex sampler 1 is the pixel stage; OPT0 skips the
// waves). View c20-c22, projection c16-c19, eye c31, fog c0-c3, the sea's
// uv scale and time c32, the terrain shadow c24 (vertex sampler 3).
#include "common.hlsl"

float4 g_Fog[4] : register(c0);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_TerrainShadow : register(c24);
float4 g_Eye : register(c31);
float4 g_SeaScale : register(c32);
float4 g_Size : register(c33);
float4 g_Decals[220] : register(c36);
sampler2D s_Height : register(s0);
sampler2D s_TerrainShadow : register(s3);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 world : TEXCOORD1;
    float4 fog : TEXCOORD2;
    float4 color : COLOR0;
};

Out main(float2 corner : POSITION, int2 index : BLENDINDICES)
{
    float4 place = g_Decals[index.x];
    float4 tint = g_Decals[index.y];
    float s, c;
    sincos(place.w, s, c);
    float2 offset = corner * place.z * g_Size.xy;
    float3 world = float3(place.xy + float2(offset.x * c - offset.y * s, offset.x * s + offset.y * c), 0.0);
#if !defined(OPT0)
    world.z += tex2Dlod(s_Height, float4(world.xy * g_SeaScale.xy, 0, 0)).r;
#endif
    Out o;
    o.position = mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
    o.uv = float4(corner * 0.5 + 0.5, world.xy * g_SeaScale.z + g_SeaScale.w);
    o.world = float4(world - g_Eye.xyz, 1.0);
    o.fog = g_Fog[0] * saturate(length(o.world.xyz) * g_Fog[2].x + g_Fog[2].y);
    o.color = tint;
    return o;
}
