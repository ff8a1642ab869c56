// Drops fallen on the scene: the luminance drop texture of stage 4 times
// the drop's colour; REFRACT lights the drop by its luminance only.
#include "common.hlsl"

sampler2D s_Drop : register(s4);

float4 main(float2 uv : TEXCOORD0, float4 colour : TEXCOORD1) : COLOR0
{
    const float l = tex2D(s_Drop, uv).r;
#ifdef REFRACT
    return float4(l.xxx, l * colour.a);
#else
    return float4(colour.rgb * l, l * colour.a);
#endif
}
