// Environment pass: the cube map (sampler 4) tinted by c7; FRESNEL weighs
// it by the view angle (c10); ASMAP masks it; DSIDE for two-sided faces.
#include "lit_common.hlsl"

samplerCUBE s_Environment : register(s4);

float4 main(float4 uv : TEXCOORD0, float3 normal : TEXCOORD1, float3 toEye : TEXCOORD2,
            float fog : TEXCOORD3) : COLOR0
{
    float3 n = normalize(normal);
    float3 e = normalize(toEye);
    float4 color = texCUBE(s_Environment, reflect(-e, n)) * g_ReflectionTint;
#if defined(FRESNEL) && FRESNEL
    color *= pow(1.0 - saturate(dot(n, e)), g_ShadowPower.x * 4.0);
#endif
#if defined(ASMAP) && ASMAP
    color *= tex2D(s_AS, uv.xy).b;
#endif
    color.a = tex2D(s_Normal, uv.xy).a;
    return color * (1.0 - fog);
}
