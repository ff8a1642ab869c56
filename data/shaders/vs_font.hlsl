// Glyph quads in pixels: c0 the viewport (x, y, width, height); XFORM
// applies the widget transform rows c1-c3 first. Texture coordinates come
// as signed normalised pairs.
#include "common.hlsl"

float4 g_Viewport : register(c0);
float4 g_Transform[3] : register(c1);

struct Output {
    float4 position : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
    float2 pixel : TEXCOORD1;
};

Output main(float2 position : POSITION, float4 colour : COLOR0, float2 uv : TEXCOORD0)
{
    Output o;
    float2 p = position;
#if defined(XFORM) && XFORM
    float4 v = float4(position, 0.0, 1.0);
    p = float2(dot(g_Transform[0], v), dot(g_Transform[1], v));
#endif
    o.pixel = p;
    p = (p - g_Viewport.xy) / g_Viewport.zw;
    o.position = float4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
    o.colour = colour;
    o.uv = uv;
    return o;
}
