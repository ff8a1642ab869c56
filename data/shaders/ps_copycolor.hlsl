// Copies a texture into the target. PASSTHRU copies as it is; without it
// the colour goes through the transform in c0-c3 and is scaled by c4. CUBE
// samples one cube face whose corners are in c5-c8 (the face's direction is
// blended from them across the quad).
#include "common.hlsl"

float4x4 g_Transform : register(c0);
float4 g_Color : register(c4);
float4 g_Corners[4] : register(c5);
#ifdef CUBE
samplerCUBE g_Texture : register(s0);
#else
sampler2D g_Texture : register(s0);
#endif

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
#ifdef CUBE
    float3 top = lerp(g_Corners[0].xyz, g_Corners[1].xyz, uv.x);
    float3 bottom = lerp(g_Corners[2].xyz, g_Corners[3].xyz, uv.x);
    float4 color = texCUBE(g_Texture, lerp(top, bottom, uv.y));
#else
    float4 color = tex2D(g_Texture, uv);
#endif
#ifndef PASSTHRU
    color = mul(color, g_Transform) * g_Color;
#endif
    return color;
}
