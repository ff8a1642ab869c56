// Drops fallen on the scene: each quad of the window (c50: first quad,
// 1 / count, the two draws' counts) takes a random screen point, reads the
// scene's depth there (vertex texture 0) and rebuilds the world point from
// the corner rays c60-c63; surfaces steeper than c52.w get no drop. c52:
// 1 / subtextures, size, opacity, angle; c53: distance width and the sun's
// luminance terms; c54: 1 / dissolve, dissolve offset. REFRACT passes the
// screen position on.
#include "common.hlsl"

float4 g_Window : register(c50);
float4 g_Drop : register(c52);
float4 g_DropLum : register(c53);
float4 g_Dissolve : register(c54);
float4 g_Rays[4] : register(c60);
sampler2D s_Depth : register(s0);

struct Output {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 colour : TEXCOORD1;
#ifdef REFRACT
    float4 screen : TEXCOORD2;
#endif
};

Output main(float3 point : POSITION, float4 quad : NORMAL)
{
    Output o;
    const float2 screen = point.xy * 0.5 + 0.5;
    const float depth = tex2Dlod(s_Depth, float4(screen, 0.0, 0.0)).r;
    const float3 ray = lerp(lerp(g_Rays[0].xyz, g_Rays[1].xyz, screen.x), lerp(g_Rays[2].xyz, g_Rays[3].xyz, screen.x),
                            screen.y);
    const float age = frac((quad.w - g_Window.x) * g_Window.y);
    const float size = g_Drop.y * (1.0 + g_DropLum.x * depth) * age;
    o.position = float4(point.xy + quad.xy * size * 0.01, 0.5, 1.0);
    o.uv = float2(quad.x + 0.5 + floor(quad.z * g_Drop.x), quad.y + 0.5) * float2(g_Drop.x, 1.0);
    const float lit = g_DropLum.z + g_DropLum.y * ray.z;
    const float fade = saturate((depth - g_Dissolve.y) * g_Dissolve.x) * step(g_Drop.w, abs(ray.z));
    o.colour = float4(lit, lit, lit, g_Drop.z * fade * (1.0 - age));
#ifdef REFRACT
    o.screen = o.position;
#endif
    return o;
}
