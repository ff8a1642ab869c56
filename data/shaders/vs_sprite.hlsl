// Sprites: the unit quad (local y-z plane, texture coordinates in 1/1024)
// placed by four registers per object from c32 (world rows scaled by the
// sprite's size, then the direction; INST: the object's number comes from
// the instance stream's TEXCOORD2), turned by the mode c13.x, through the
// view c20-c22 and projection c16-c19; the eye c31, the viewport placement
// c15, the ambient light's direction c12, the fog block c0-c3 and the
// texture-coordinate matrix c6-c9 (b0). SHADOW: shadow-map coordinates from
// c25-c30 and the terrain shadow (c24, vertex sampler 3). SOFT: the screen
// position for the depth texture. REFR: the refraction sprites (c13.y the
// fall-off with distance).
#include "common.hlsl"

float4 g_Fog[4] : register(c0);
float4 g_TexMatrix[4] : register(c6);
float4 g_AmbientDir : register(c12);
float4 g_Mode : register(c13);
float4 g_Viewport : register(c15);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_TerrainShadow : register(c24);
float3x4 g_ShadowViewProj[2] : register(c25);
float4 g_Eye : register(c31);
float4 g_Objects[216] : register(c32);
bool g_TexAnim : register(b0);
sampler2D s_TerrainShadow : register(s3);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 screen : TEXCOORD1;
    float4 fog : TEXCOORD2;
    float4 shadow : TEXCOORD3;
};

Out main(float3 position : POSITION, float2 uv0 : TEXCOORD0, float4 instance : TEXCOORD2)
{
#if defined(INST)
    const int i = int(instance.x * 255.0 + 0.5) * 4;
#else
    const int i = 0;
#endif
    const float3x4 rows = float3x4(g_Objects[i], g_Objects[i + 1], g_Objects[i + 2]);
    const float3 center = float3(rows[0].w, rows[1].w, rows[2].w);
    const float3 toEye = normalize(g_Eye.xyz - center);
    float3 side = normalize(cross(float3(0, 0, 1), toEye));
    float3 up = g_Mode.x == 1 ? float3(0, 0, 1) : cross(toEye, side);
    if (g_Mode.x == 2) {
        side = float3(1, 0, 0);
        up = float3(0, 1, 0);
    } else if (g_Mode.x >= 3) {
        up = normalize(g_Objects[i + 3].xyz);
        side = normalize(cross(up, toEye));
    }
    const float3 world = center + side * position.y * rows[1].y + up * position.z * rows[2].z;
    Out o;
    o.position = mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
    float2 uv = uv0 / 1024.0;
    if (g_TexAnim)
        uv = float2(dot(float4(uv, 1, 0), g_TexMatrix[0]), dot(float4(uv, 1, 0), g_TexMatrix[1]));
    o.uv = float4(uv, 0, 1);
    o.screen = float4(o.position.xy * g_Viewport.xy + g_Viewport.zw * o.position.w, o.position.zw);
#if defined(REFR)
    o.uv.z = lerp(1.0, 1.0 / max(o.position.w, 1.0), g_Mode.y);
#endif
    const float distance = length(world - g_Eye.xyz);
    o.fog = float4(g_Fog[0].rgb, saturate(distance * g_Fog[2].x + g_Fog[2].y) * g_Fog[0].a);
    o.shadow = 0;
#if defined(SHADOW) && SHADOW
    o.shadow = float4(mul(g_ShadowViewProj[0], float4(world, 1.0)), g_TerrainShadow.x);
#endif
    return o;
}
