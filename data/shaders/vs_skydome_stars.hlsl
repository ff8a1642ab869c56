// Star points: c190 time, distance, twinkle and size; c191 blink, size
// limit, gamma and luminance; c192 the height translation; c32-c34 the
// star field's rotation; the noise on vertex sampler 0. REAL reads the
// catalogue layout, GLOW draws the glows.
#include "common.hlsl"

float4x4 g_ProjTrans : register(c16);
float4 g_SkyView[3] : register(c20);
float4 g_Rotation[3] : register(c32);
float4 g_Stars[3] : register(c190);
sampler2D s_Noise : register(s0);

struct Out {
    float4 position : POSITION;
    float4 color : COLOR0;
    float size : PSIZE;
};

#if defined(REAL)
Out main(float3 position : POSITION, float2 magnitude : NORMAL, float4 color : COLOR0)
#else
Out main(float4 position : POSITION, float4 color : COLOR0)
#endif
{
    Out o;
    o.position = mul(float4(position.xyz * g_Stars[0].y, 1.0), g_ProjTrans);
    o.color = color;
#if defined(GLOW)
    o.color.a *= g_Stars[1].w;
#endif
    o.size = g_Stars[0].w;
    return o;
}
