// Ambient occlusion from the linear depth on s0: PASSES rounds of eight
// rays, turned by the tiled rotation texture on s2, compare the depth
// around the pixel with its own. c0 the texel size, c1 the radius from the
// near to the far plane (n f, n - f, f), c2 the distance fall-off, c3 the
// cut of black and white with the strength in z, c4 and c5 the world fog,
// c6 the angle clip, c10-c13 the view rays.
#include "common.hlsl"

#ifndef PASSES
#define PASSES 1
#endif

float4 g_Texel : register(c0);
float4 g_Radius : register(c1);
float4 g_Distance : register(c2);
float4 g_Cut : register(c3);
float4 g_FogLerp : register(c4);
float4 g_FogHeight : register(c5);
float4 g_Angle : register(c6);
sampler2D s_Depth : register(s0);
sampler2D s_Rotation : register(s2);

static const float2 RAYS[8] = {
    float2(1.0, 0.0), float2(0.707, 0.707), float2(0.0, 1.0), float2(-0.707, 0.707),
    float2(-1.0, 0.0), float2(-0.707, -0.707), float2(0.0, -1.0), float2(0.707, -0.707),
};

float4 main(float4 uv : TEXCOORD0, float3 ray : TEXCOORD1) : COLOR0
{
    const float depth = tex2D(s_Depth, uv.xy).r;
    const float4 turn = tex2D(s_Rotation, uv.zw) * 2.0 - 1.0;
    const float radius = g_Radius.z + g_Radius.y * (1.0 - depth);
    float occlusion = 0.0;
    for (int pass = 0; pass < PASSES; ++pass) {
        const float scale = radius * (pass + 1.0) / PASSES;
        for (int i = 0; i < 8; ++i) {
            const float2 dir = float2(dot(RAYS[i], turn.xy), dot(RAYS[i], turn.zw));
            const float other = tex2D(s_Depth, uv.xy + dir * scale * g_Texel.xw).r;
            const float delta = (depth - other) * g_Distance.x;
            const float near = saturate((delta - g_Distance.y) * g_Distance.z);
            const float angle = saturate(delta * g_Angle.x + g_Angle.y);
            occlusion += angle * (1.0 - near);
        }
    }
    occlusion /= 8.0 * PASSES;
    const float fog = saturate(depth * g_FogLerp.x + g_FogLerp.y) * g_FogHeight.x;
    const float light = saturate((1.0 - occlusion) * g_Cut.x + g_Cut.y);
    return lerp(1.0, light, g_Cut.z * (1.0 - fog));
}
