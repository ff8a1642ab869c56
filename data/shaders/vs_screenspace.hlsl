// Full-screen geometry already in clip space; the fourth input is the
// vertex's index 0 to 3. OUT_TEX also outputs a texture coordinate from it.
#include "common.hlsl"

float4 g_Params[9] : register(c0);

struct Output {
    float4 position : POSITION;
#if defined(OUT_TEX) && OUT_TEX
    float2 uv : TEXCOORD0;
#endif
};

Output main(float3 position : POSITION, float index : BLENDINDICES)
{
    Output o;
    o.position = float4(position.xy, 0.0, 1.0);
#if defined(OUT_TEX) && OUT_TEX
    o.uv = float2(index >= 2.0 ? 1.0 : 0.0, fmod(index, 2.0));
#endif
    return o;
}
