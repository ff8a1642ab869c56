// Ambient pass of the lit surfaces: world position, texture coordinates
// (TC2: a second set), tangent frame, fog and (SHADOW) the sun-shadow
// coordinates. INST: instanced objects; SKIN: skinned; TREE: tree sway.
#include "lit_common.hlsl"

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float4 shadow : TEXCOORD2;
    float fog : TEXCOORD3;
};

Out main(float3 position : POSITION, float4 weights : BLENDWEIGHT, float4 indices : BLENDINDICES,
         float4 normal : NORMAL, float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1, float4 instance : TEXCOORD2)
{
    Out o;
    float3x4 object = ObjectMatrix(instance, weights, indices);
    float3 world = mul(object, float4(position, 1.0));
    o.position = ClipPosition(world);
    o.uv.xy = TexCoord(uv0);
#if defined(TC2) && TC2
    o.uv.zw = uv1;
#else
    o.uv.zw = o.uv.xy;
#endif
    o.normal = mul((float3x3)object, normal.xyz * 2.0 - 1.0);
#if defined(SHADOW) && SHADOW
    o.shadow = float4(mul(g_ShadowViewProj[0], float4(world, 1.0)), g_TerrainShadow.x);
#else
    o.shadow = 0;
#endif
    o.fog = Fog(world);
    return o;
}
