// Environment (reflection) pass: the cube of sampler 4 along the reflected
// eye vector, bent by the normal map (s1), times the reflection tint and
// strength in c7; ASMAP takes the reflection mask from s3; FRESNEL weights
// it by c10. DSIDE: two-sided.
#include "common.hlsl"

float4 g_Reflection : register(c7);
float4 g_Fresnel : register(c10);
sampler2D s_Normal : register(s1);
sampler2D s_AlphaSpecular : register(s3);
samplerCUBE s_Environment : register(s4);

float4 main(float4 uv : TEXCOORD0, float3 toEye : TEXCOORD1) : COLOR0
{
    float3 n = tex2D(s_Normal, uv.xy).xyz * 2.0 - 1.0;
    float3 e = normalize(toEye);
    float4 color = texCUBE(s_Environment, reflect(-e, n)) * g_Reflection;
#ifdef ASMAP
    color *= tex2D(s_AlphaSpecular, uv.xy).b;
#endif
#ifdef FRESNEL
    color *= pow(1.0 - saturate(dot(n, e)), g_Fresnel.x * 8.0);
#endif
    return color;
}
