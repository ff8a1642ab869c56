// A lightning quad: the corner index picks one of the four corners and
// coordinates in c96-c103; sky view rows c20-c22.
#include "common.hlsl"

float4x4 g_ProjTrans : register(c16);
float4 g_SkyView[3] : register(c20);
float4 g_Quad[8] : register(c96);

void main(int2 corner : BLENDINDICES, out float4 oPos : POSITION, out float2 oUV : TEXCOORD0)
{
    oPos = mul(float4(g_Quad[corner.x].xyz, 1.0), g_ProjTrans);
    oUV = g_Quad[4 + corner.x].xy;
}
