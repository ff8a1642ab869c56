// Refracting meshes: the screen copy s1 sampled at the screen position
// displaced by the du/dv map s0 turned by the matrix c8-c9 and scaled by
// c10; c11 places the viewport in the target. The diffuse map s2 tints,
// the second map s4 adds; c2 the colour, c3 the emissive. SPECULAR: the
// normal map s3, c5 the specular colour (w the exponent), c6 the bias.
// NOFOG: no fog (unblended materials). STEREO: the eye offset from the
// stereo parameters s5 scaled by c10.z.
#include "common.hlsl"

float4 g_Color : register(c2);
float4 g_Emissive : register(c3);
float4 g_Specular : register(c5);
float4 g_SpecularBias : register(c6);
float4 g_Matrix0 : register(c8);
float4 g_Matrix1 : register(c9);
float4 g_Scale : register(c10);
float4 g_Viewport : register(c11);
sampler2D s_Refract : register(s0);
sampler2D s_Screen : register(s1);
sampler2D s_Diffuse : register(s2);
sampler2D s_Normal : register(s3);
sampler2D s_Diffuse2 : register(s4);
sampler2D s_Stereo : register(s5);

float4 main(float4 uv : TEXCOORD0, float4 screen : TEXCOORD1, float3 view : TEXCOORD2, float4 fog : TEXCOORD3)
    : COLOR0
{
    float2 duv = tex2D(s_Refract, uv.xy).xy * 2.0 - 1.0;
    float2 offset = float2(dot(duv, g_Matrix0.xy), dot(duv, g_Matrix1.xy)) * g_Scale.xy;
    float2 tc = (screen.xy / screen.w * float2(0.5, -0.5) + 0.5) * g_Viewport.xy + g_Viewport.zw;
#if defined(STEREO)
    tc.x += tex2D(s_Stereo, float2(0.0625, 0.5)).x * g_Scale.z;
#endif
    float4 diffuse = tex2D(s_Diffuse, uv.xy) * g_Color;
    float3 color = tex2D(s_Screen, tc + offset).rgb * diffuse.rgb + tex2D(s_Diffuse2, uv.xy).rgb + g_Emissive.rgb;
#if defined(SPECULAR) && SPECULAR
    float3 n = tex2D(s_Normal, uv.xy).xyz * 2.0 - 1.0;
    float s = pow(saturate(dot(n, normalize(view)) + g_SpecularBias.x), g_Specular.w);
    color += g_Specular.rgb * s;
#endif
#if !(defined(NOFOG) && NOFOG)
    color = lerp(color, fog.rgb, fog.a);
#endif
    return float4(color, diffuse.a);
}
