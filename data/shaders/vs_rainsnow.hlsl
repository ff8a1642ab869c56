// Rain streaks and snow flakes: each quad of the static buffer carries a
// random point in [-1, 1]^3 (position), its corner, a random number and its
// own number (normal). The point moves along the fall direction by the
// time, wraps inside the camera-centred radius and is stretched along the
// fall (RAIN) or swings (SWING); SPRITE faces the camera instead. REFRACT
// passes the screen position on for the refraction of the picture.
#include "common.hlsl"

float4 g_Light : register(c12);
float4 g_Viewport : register(c15);
float4x4 g_ProjectTrans : register(c16);
float4 g_ViewRows[3] : register(c20);
float4 g_Eye : register(c31);
float4 g_Size : register(c40);       // width, height, time, radius
float4 g_Fall : register(c41);       // direction, dissolve offset
float4 g_ViewFall : register(c42);   // direction in view space, distance width
float4 g_EyeScaled : register(c43);  // eye / radius, 1 / radius
float4 g_ViewLight : register(c44);  // light in view space, 1 / dissolve
float4 g_Lum : register(c45);        // half difference, half sum, 1 / drops, speed * time / radius
float4 g_Snow : register(c47);
float4 g_Swing : register(c48);
float4 g_Random : register(c49);
float4 g_Texel : register(c51);
float4 g_Visibility : register(c64);
sampler2D s_Noise : register(s0);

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
    const float random = quad.z / 255.0;
    const float speed = g_Lum.w * (1.0 + g_Random.y * (random - 0.5));
    float3 p = frac(point * 0.5 + 0.5 + g_Fall.xyz * speed - g_EyeScaled.xyz) * 2.0 - 1.0;
#ifndef RAIN
    p.xy += g_Snow.xy * sin(g_Snow.w + random * 6.2831853);
#endif
#ifdef SWING
    p.xy += g_Swing.xy * sin(g_Swing.w + random * 6.2831853) * g_Swing.z;
#endif
    const float3 world = g_Eye.xyz + p * g_Size.w;
    float3 view;
    view.x = dot(g_ViewRows[0].xyz, world - g_Eye.xyz);
    view.y = dot(g_ViewRows[1].xyz, world - g_Eye.xyz);
    view.z = dot(g_ViewRows[2].xyz, world - g_Eye.xyz);
    const float width = g_Size.x * (1.0 + g_ViewFall.w * saturate(view.z * g_EyeScaled.w));
#ifdef SPRITE
    view.xy += quad.xy * float2(width, g_Size.y);
#else
    view.x += quad.x * width;
    view += g_ViewFall.xyz * quad.y * g_Size.y;
#endif
    o.position = mul(float4(view, 1.0), g_ProjectTrans);
    o.uv = float2(quad.x + 0.5, (quad.y + 0.5 + floor(random * 4.0)) * g_Lum.z);
    const float lit = g_Lum.y + g_Lum.x * dot(g_ViewLight.xyz, normalize(view));
    const float fade = saturate((view.z - g_Fall.w) * g_ViewLight.w);
    o.colour = float4(lit, lit, lit, fade * g_Visibility.x);
#ifdef REFRACT
    o.screen = o.position * float4(0.5, -0.5, 1.0, 1.0) + float4(0.5, 0.5, 0.0, 0.0) * o.position.w;
#endif
    return o;
}
