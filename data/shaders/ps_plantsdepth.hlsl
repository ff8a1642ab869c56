// Depth pass of plants: alpha-tested leaves, faded between levels of
// detail by dithering against the 32 x 32 noise texture (sampler 7);
// LINEAR scales the depth by c0; SHADOW is the sun-shadow form.
#include "lit_common.hlsl"

sampler2D s_Noise : register(s7);

float4 main(float2 uv : TEXCOORD0, float depth : TEXCOORD1, float fade : TEXCOORD2,
            float4 screen : TEXCOORD3) : COLOR0
{
    clip(tex2D(s_Diffuse, uv).a - 0.5);
#if !(defined(SHADOW) && SHADOW)
    float noise = tex2D(s_Noise, screen.xy / screen.w * 16.0).r;
    clip(fade < -0.99 ? 1.0 : abs(fade) - noise);
#endif
#if defined(LINEAR) && LINEAR
    return depth * g_DepthParams.x + g_DepthParams.y;
#else
    return depth;
#endif
}
