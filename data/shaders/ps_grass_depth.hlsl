// Depth of grass blades: the diffuse texture's alpha (sampler 2) faded by
// the distance; LINEAR scales the depth by c0, otherwise the shadow passes
// write it as it is.
#include "lit_common.hlsl"

sampler2D s_Grass : register(s2);

float4 main(float4 uv : TEXCOORD0, float4 world : TEXCOORD1) : COLOR0
{
    float alpha = tex2D(s_Grass, uv.xy + float2(uv.z, 0)).a * uv.w;
    clip(alpha - 0.5);
#if defined(LINEAR) && LINEAR
    return world.w * g_DepthParams.x + g_DepthParams.y;
#else
    return world.w;
#endif
}
