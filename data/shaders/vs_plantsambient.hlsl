// Ambient pass of plants: instanced leaves whose instance block's last
// float (c35 + 4i, w) carries the crossfade value (-1 for none).
#include "lit_common.hlsl"

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float4 shadow : TEXCOORD2;
    float fog : TEXCOORD3;
    float fade : TEXCOORD4;
};

Out main(float3 position : POSITION, float4 normal : NORMAL, float2 uv0 : TEXCOORD0, float2 uv1 : TEXCOORD1,
         float4 instance : TEXCOORD2)
{
    Out o;
    int k = int(instance.x * 255.0) * 4;
    float3x4 object = ObjectMatrix(instance, 0, 0);
    float3 world = mul(object, float4(position, 1.0));
    o.position = ClipPosition(world);
    o.uv = float4(TexCoord(uv0), uv1);
    o.normal = mul((float3x3)object, normal.xyz * 2.0 - 1.0);
#if defined(SHADOW) && SHADOW
    o.shadow = float4(mul(g_ShadowViewProj[0], float4(world, 1.0)), g_TerrainShadow.x);
#else
    o.shadow = 0;
#endif
    o.fog = Fog(world);
    o.fade = g_Objects[k + 3].w;
    return o;
}
