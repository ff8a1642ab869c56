// Ambient pass of the Fresnel surface: diffuse s0, normal s1, second
// diffuse s2 (MCMAP, lerped when b0), alpha/specular s3 (ASMAP). c2 colour
// x ambient light diffuse, c3 ambient, c4 emissive, c5 specular (w
// exponent), c6 bias, c7 reflection tint x strength, c10 the Fresnel scale
// and offset (power, sign, weight).
#include "common.hlsl"

float4 g_Diffuse : register(c2);
float4 g_Ambient : register(c3);
float4 g_Emissive : register(c4);
float4 g_Specular : register(c5);
float4 g_SpecularBias : register(c6);
float4 g_Reflection : register(c7);
float4 g_Fresnel : register(c10);
bool g_LerpMC : register(b0);
sampler2D s_Diffuse : register(s0);
sampler2D s_Normal : register(s1);
sampler2D s_Diffuse2 : register(s2);
sampler2D s_AlphaSpecular : register(s3);

float4 main(float4 uv : TEXCOORD0, float3 toEye : TEXCOORD1, float3 light : TEXCOORD2) : COLOR0
{
    float4 albedo = tex2D(s_Diffuse, uv.xy);
#ifdef MCMAP
    float4 mc = tex2D(s_Diffuse2, uv.zw);
    albedo.rgb = g_LerpMC ? lerp(albedo.rgb, mc.rgb, mc.a) : albedo.rgb * mc.rgb * 2.0;
#endif
    float3 n = tex2D(s_Normal, uv.xy).xyz * 2.0 - 1.0;
    float facing = saturate(dot(n, normalize(toEye)));
    float fresnel = pow(saturate(g_Fresnel.z + g_Fresnel.y * facing), g_Fresnel.x);
    float ndotl = saturate(dot(n, light));
    float specular = pow(ndotl, g_Specular.w) + g_SpecularBias.x;
#ifdef ASMAP
    specular *= tex2D(s_AlphaSpecular, uv.xy).g;
#endif
    float3 color = albedo.rgb * (g_Diffuse.rgb * ndotl + g_Ambient.rgb) + g_Emissive.rgb +
                   g_Specular.rgb * specular + g_Reflection.rgb * fresnel;
    return float4(color, albedo.a * g_Diffuse.a);
}
