// The pixel shader of the engine's common material: one colour from c2.
#include "common.hlsl"

float4 g_Color : register(c2);

float4 main() : COLOR0
{
    return g_Color;
}
