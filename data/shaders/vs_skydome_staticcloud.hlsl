// The static cloud layer: sky view rows c20-c22, sky fog c2, c191 the V
// offset and the distance of the layer.
#include "common.hlsl"

float4x4 g_ProjTrans : register(c16);
float4 g_SkyView[3] : register(c20);
float4 g_Layer : register(c191);

void main(float3 position : POSITION, float2 uv : TEXCOORD0, out float4 oPos : POSITION, out float2 oUV : TEXCOORD0)
{
    oPos = mul(float4(position * g_Layer.y, 1.0), g_ProjTrans);
    oUV = float2(uv.x, uv.y * g_Layer.x);
}
