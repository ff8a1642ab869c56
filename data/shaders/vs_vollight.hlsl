// Slices of a volumetric light cone: the mesh's vertices are slice corners
// in the unit square (x the slice number over the slice count), placed
// along the view from the start point (the light rows c32-c34, column 3)
// over the span c40, inside the screen box c45 (min x, min y, max x, max
// y). b0: the camera is inside the cone (slices from the near plane).
// c41-c44: the mesh's own transform. c15: the viewport within its target;
// c46-c49 the view rays of the far-plane corners; the fog block c0-c3.
#include "common.hlsl"

float4 g_Fog[4] : register(c0);
float4 g_Viewport : register(c15);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_Eye : register(c31);
float3x4 g_Light : register(c32);
float4 g_Span : register(c40);
float4 g_MeshTranslation : register(c41);
float3x4 g_Mesh : register(c42);
float4 g_ScreenBox : register(c45);
float4 g_Rays[4] : register(c46);
bool g_Inside : register(b0);

struct Out {
    float4 position : POSITION;
    float4 screen : TEXCOORD0;
    float3 ray : TEXCOORD1;
    float4 fog : TEXCOORD2;
};

Out main(float3 position : POSITION, float4 weights : BLENDWEIGHT, float4 indices : BLENDINDICES,
         float4 normal : NORMAL, float2 uv : TEXCOORD0)
{
    float2 corner = lerp(g_ScreenBox.xy, g_ScreenBox.zw, position.yz * 0.5 + 0.5);
    float depth = position.x * g_Span.x;
    float3 start = float3(g_Light[0].w, g_Light[1].w, g_Light[2].w);
    float3 forward = float3(g_View[2].x, g_View[2].y, g_View[2].z);
    float3 world = start + forward * depth;
    Out o;
    float4 clip = mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
    o.position = float4(corner * clip.w, clip.z, clip.w);
    if (g_Inside)
        o.position.z = max(o.position.z, 0.0);
    o.screen = float4(corner * float2(0.5, -0.5) + 0.5, depth, 1.0);
    o.screen.xy = o.screen.xy * g_Viewport.xy + g_Viewport.zw;
    o.ray = lerp(lerp(g_Rays[0].xyz, g_Rays[1].xyz, o.screen.x), lerp(g_Rays[2].xyz, g_Rays[3].xyz, o.screen.x),
                 o.screen.y);
    o.fog = float4(g_Fog[0].rgb, g_Fog[1].w);
    return o;
}
