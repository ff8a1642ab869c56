// The terrain's self-shadowing: a ray from each texel towards the sun
// (c0: direction, the lowered sun's height in z) through the height
// texture (c1: texel size and step scale; c2: the lowest and highest
// height, raw / 65536); 0 where the terrain hides the sun.
#include "common.hlsl"

float4 g_SunRay : register(c0);
float4 g_RayStep : register(c1);
float4 g_HeightRange : register(c2);
sampler2D s_Heights : register(s0);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float height = tex2D(s_Heights, uv).r;
    float2 at = uv;
    float lit = 1.0;
    for (int i = 0; i < 64; ++i) {
        at += g_SunRay.xy * g_RayStep.xy;
        height += g_SunRay.z * g_RayStep.z / 65536.0;
        if (height > g_HeightRange.y)
            break;
        if (tex2D(s_Heights, at).r > height)
            lit = 0.0;
    }
    return lit.xxxx;
}
