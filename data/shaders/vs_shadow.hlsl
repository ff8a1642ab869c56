// Omni-light shadow pass: the distance to the light (c11, w = 1 / radius).
#include "lit_common.hlsl"

struct Out {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float3 toLight : TEXCOORD1;
};

Out main(float3 position : POSITION, float4 weights : BLENDWEIGHT, float4 indices : BLENDINDICES,
         float2 uv0 : TEXCOORD0, float4 instance : TEXCOORD2)
{
    Out o;
    float3 world = mul(ObjectMatrix(instance, weights, indices), float4(position, 1.0));
    o.position = ClipPosition(world);
#if defined(ALPHATEST) && ALPHATEST
    o.uv = TexCoord(uv0);
#else
    o.uv = 0;
#endif
    o.toLight = (world - g_LightPos.xyz) * g_LightPos.w;
    return o;
}
