// Environment pass: the reflected eye vector for the cube map.
#include "lit_common.hlsl"

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float3 toEye : TEXCOORD2;
    float fog : TEXCOORD3;
};

Out main(float3 position : POSITION, float4 weights : BLENDWEIGHT, float4 indices : BLENDINDICES,
         float4 normal : NORMAL, float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1, float4 instance : TEXCOORD2)
{
    Out o;
    float3x4 object = ObjectMatrix(instance, weights, indices);
    float3 world = mul(object, float4(position, 1.0));
    o.position = ClipPosition(world);
    o.uv = float4(TexCoord(uv0), uv1);
    o.normal = mul((float3x3)object, normal.xyz * 2.0 - 1.0);
    o.toEye = g_EyePos.xyz - world;
    o.fog = Fog(world);
    return o;
}
