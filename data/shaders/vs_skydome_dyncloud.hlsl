// The dynamic cloud layer: sky view rows c20-c22, eye and distances c187,
// the layer's motion c188-c190. PROJ projects the layer, RAINBOW passes the
// rainbow coordinate.
#include "common.hlsl"

float4x4 g_ProjTrans : register(c16);
float4 g_SkyView[3] : register(c20);
float4 g_Eye : register(c187);
float4 g_Motion[3] : register(c188);

void main(float3 position : POSITION, float2 uv : TEXCOORD0, out float4 oPos : POSITION, out float4 oUV : TEXCOORD0)
{
#if defined(PROJ)
    oPos = float4(position.xy, 1.0, 1.0);
#else
    oPos = mul(float4(position * g_Eye.w, 1.0), g_ProjTrans);
#endif
    oUV = float4(uv + g_Motion[0].xy, uv + g_Motion[0].zw);
#if defined(RAINBOW)
    oUV.zw = uv;
#endif
}
