// Screen quads in pixels: c0 holds the viewport (x, y, width, height); the
// position becomes clip space, the texture coordinate passes through.
// XDEPTH places the quad at depth 0. XFORM (widgets) applies the widget
// transform rows c1-c3 first and shifts by the stereo depth c4.
#include "common.hlsl"

float4 g_Viewport : register(c0);
float4 g_Transform[3] : register(c1);
float4 g_StereoDepth : register(c4);

struct Output {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

Output main(float2 position : POSITION, float2 uv : TEXCOORD0)
{
    Output o;
#if defined(XFORM)
    float4 v = float4(position, 0.0, 1.0);
    position = float2(dot(g_Transform[0], v), dot(g_Transform[1], v)) + g_StereoDepth.xy;
#endif
    float2 p = (position - g_Viewport.xy) / g_Viewport.zw;
    o.position = float4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
#ifndef XDEPTH
    o.position.z = 0.5;
#endif
    o.uv = uv;
    return o;
}
