// Full-screen geometry of the ambient occlusion passes. Texture
// coordinates of the corners come from c0-c7 (u of texture t in component
// t of c[corner], v in c[4 + corner]); c8 scales the depth coordinate to
// the tiled rotation texture; c10-c13 are the view rays through the far
// corners. BLUR passes the two coordinates of the blur steps instead.
#include "common.hlsl"

float4 g_Corners[8] : register(c0);
float4 g_RotationScale : register(c8);
float4 g_Rays[4] : register(c10);

struct Output {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
#ifndef BLUR
    float3 ray : TEXCOORD1;
#endif
};

Output main(float3 position : POSITION, float index : BLENDINDICES)
{
    Output o;
    const int corner = (int)index;
    o.position = float4(position.xy, 0.0, 1.0);
    const float2 first = float2(g_Corners[corner].x, g_Corners[4 + corner].x);
#ifdef BLUR
    o.uv = float4(first, g_Corners[corner].y, g_Corners[4 + corner].y);
#else
    o.uv = float4(first, first * g_RotationScale.xy + g_RotationScale.zw);
    o.ray = g_Rays[corner].xyz;
#endif
    return o;
}
