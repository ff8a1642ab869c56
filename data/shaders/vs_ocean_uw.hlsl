// The underwater view: one strip of four vertices whose single float
// (0, 2, 1, 3) picks a corner of the screen; the eye rays to the near
// plane's corners c75-c78 give the ray per pixel. c89 maps the strip into
// the viewport (size, then offset of the first pixel centre).
#include "common.hlsl"

float4 g_Rays[4] : register(c75);
float4 g_WaveScale : register(c79);
float4 g_Viewport : register(c89);

struct Out {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float3 ray : TEXCOORD1;
};

Out main(float corner : POSITION)
{
    float2 xy = float2(fmod(corner, 2.0), floor(corner / 2.0));
    Out o;
    o.position = float4(xy * 2.0 - 1.0, 0.0, 1.0);
    o.uv = float2(xy.x, 1.0 - xy.y) * g_Viewport.xy + g_Viewport.zw;
    o.ray = g_Rays[(int)corner].xyz;
    return o;
}
