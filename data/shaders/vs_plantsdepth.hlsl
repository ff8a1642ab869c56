// Depth and sun-shadow pass of plants (SHADOW: the shadow form); passes the
// texture coordinates and the crossfade value on for the dithered fade.
#include "lit_common.hlsl"

struct Out {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float depth : TEXCOORD1;
    float fade : TEXCOORD2;
    float4 screen : TEXCOORD3;
};

Out main(float3 position : POSITION, float2 uv0 : TEXCOORD0, float4 instance : TEXCOORD2)
{
    Out o;
    int k = int(instance.x * 255.0) * 4;
    float3 world = mul(ObjectMatrix(instance, 0, 0), float4(position, 1.0));
    o.position = ClipPosition(world);
    o.uv = TexCoord(uv0);
    o.depth = o.position.z;
#if defined(SHADOW) && SHADOW
    o.fade = -1.0;
#else
    o.fade = g_Objects[k + 3].w;
#endif
    o.screen = o.position;
    return o;
}
