// A planet quad: c32-c34 its model rows, c190 the half size and time,
// sky view rows c20-c22. PLANET lights the sphere from c185-c189 and the
// eye c31.
#include "common.hlsl"

float4x4 g_ProjTrans : register(c16);
float4 g_SkyView[3] : register(c20);
float4 g_Model[3] : register(c32);
float4 g_Planet : register(c190);
#if defined(PLANET)
float4 g_Light[5] : register(c185);
float4 g_Eye : register(c31);
#endif

void main(float3 position : POSITION, float2 uv : TEXCOORD0, out float4 oPos : POSITION, out float2 oUV : TEXCOORD0)
{
    float3 p = float3(dot(g_Model[0], float4(position * g_Planet.x, 1.0)), dot(g_Model[1], float4(position * g_Planet.x, 1.0)),
                      dot(g_Model[2], float4(position * g_Planet.x, 1.0)));
    oPos = mul(float4(p, 1.0), g_ProjTrans);
    oUV = uv;
}
