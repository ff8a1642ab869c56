// The sea's projected grid: each vertex is a 2D position of the grid frame,
// turned with the camera's roll (c101) and scaled to the visible part of
// the water plane (c102: half-width, height, margin, horizon line). The
// corner rays c75-c78 (OPT1) or the inverse projection c92-c95 and the
// camera c96-c99 (OPT0) give the ray through the screen point, which meets
// the water plane; the wave height map (s0 of the vertex stage, c79 its
// scale) displaces it, faded with distance by c104. TERRAIN: the terrain's
// height texture (vertex stage 1, c83/c84) flattens the sea at the coast.
// c0-c3 the fog block, c16-c19 the projection, c20-c22 the view, c31 the
// eye, c80 heights, c81 the camera's depth range, c85 the world box.
#include "common.hlsl"

float4 g_Fog[4] : register(c0);
float4 g_SunDir : register(c12);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_TerrainShadow : register(c24);
float4 g_Eye : register(c31);
float4 g_Rays[4] : register(c75);
float4 g_WaveScale : register(c79);
float4 g_Heights : register(c80);
float4 g_Depth : register(c81);
float4 g_Foam : register(c82);
float4 g_TerrainBox : register(c83);
float4 g_TerrainHeight : register(c84);
float4 g_WorldBox : register(c85);
float4 g_Refract : register(c86);
float4 g_Normals : register(c87);
float4 g_FoamDir : register(c88);
float4 g_Viewport : register(c89);
float4 g_SmallWaves : register(c90);
float4x4 g_InvProjection : register(c92);
float4x4 g_Camera : register(c96);
float4 g_FarPlane : register(c100);
float4 g_Frame : register(c101);
float4 g_Extent : register(c102);
float4 g_Rotate : register(c103);
float4 g_Fade : register(c104);
sampler2D s_Waves : register(s0);
sampler2D s_Terrain : register(s1);
sampler2D s_UserHeight : register(s2);

struct Out {
    float4 position : POSITION;
    float4 world : TEXCOORD0;
    float4 uv : TEXCOORD1;
    float4 fog : TEXCOORD2;
};

Out main(float2 grid : POSITION)
{
    float2 p = float2(grid.x * g_Extent.x, g_Extent.w - grid.y * g_Extent.y);
    float2 screen = float2(dot(p, g_Frame.xy), dot(p, g_Frame.zw));
#if defined(OPT1)
    float2 t = screen * 0.5 + 0.5;
    float3 ray = lerp(lerp(g_Rays[0].xyz, g_Rays[1].xyz, t.x), lerp(g_Rays[2].xyz, g_Rays[3].xyz, t.x), t.y);
#else
    float4 v = mul(g_InvProjection, float4(screen, 1.0, 1.0));
    float3 ray = mul((float3x3)g_Camera, v.xyz / v.w);
#endif
    float along = -g_Eye.z / min(ray.z, -0.00001);
    float3 world = g_Eye.xyz + ray * along;
    float fade = saturate(1.0 - length(world - g_Eye.xyz) * g_Fade.x);
    float height = tex2Dlod(s_Waves, float4(world.xy * g_WaveScale.xy, 0, 0)).r * g_Heights.x * fade;
#if defined(TERRAIN) && TERRAIN
    float ground = tex2Dlod(s_Terrain, float4((world.xy - g_TerrainBox.xy) * g_TerrainBox.zw, 0, 0)).r;
    height *= saturate((g_TerrainHeight.x - ground) * g_TerrainHeight.y);
#endif
    world.z += height + g_Heights.z;
    Out o;
    o.position = mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
    o.world = float4(world, o.position.w * g_Depth.w);
    o.uv = float4(world.xy * g_WaveScale.zw, (world.xy - g_WorldBox.xy) * g_WorldBox.zw);
    o.fog = float4(g_Fog[0].rgb, g_Fog[1].w);
    return o;
}
