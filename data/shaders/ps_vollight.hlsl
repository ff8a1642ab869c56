// Slices of a volumetric light cone, additively blended: c0 the depth
// parameters, c1 the light colour, c2 the angle attenuation (J, K, -, 1 /
// length); c4 (eye-relative origin, slice step), c5 the axis plane, c6-c7
// the first slices' planes, c8-c9 the light-space projection of the
// texture (PROJTEX: s0), c10 the facing plane, c11 (forward, facing), c12
// the distance-bias plane (BIAS), c13 the soft fade (SOFTSLICE: per slice
// against the depth texture s1). STEREO: the eye offset from the stereo
// parameters s2 scaled by c16.
#include "common.hlsl"

float4 g_DepthParams : register(c0);
float4 g_Color : register(c1);
float4 g_Attenuation : register(c2);
float4 g_Origin : register(c4);
float4 g_AxisPlane : register(c5);
float4 g_Slice0 : register(c6);
float4 g_Slice1 : register(c7);
float4 g_TexU : register(c8);
float4 g_TexV : register(c9);
float4 g_Facing : register(c10);
float4 g_ForwardFacing : register(c11);
float4 g_BiasPlane : register(c12);
float4 g_Soft : register(c13);
float4 g_StereoScale : register(c16);
sampler2D s_Light : register(s0);
sampler2D s_Depth : register(s1);
sampler2D s_Stereo : register(s2);

float4 main(float4 screen : TEXCOORD0, float3 ray : TEXCOORD1, float4 fog : TEXCOORD2) : COLOR0
{
    float2 tc = screen.xy;
#if defined(STEREO)
    tc.x += tex2D(s_Stereo, float2(0.0625, 0.5)).x * g_StereoScale.x;
#endif
    float3 p = ray * screen.z - g_Origin.xyz;
    float along = dot(p, g_AxisPlane.xyz);
    float cosine = along / max(length(p), 0.0001);
    float light = saturate(cosine * g_Attenuation.x + g_Attenuation.y) * saturate(1.0 - along * g_Attenuation.w);
#if defined(PROJTEX) && PROJTEX
    light *= tex2D(s_Light, float2(dot(p, g_TexU.xyz), dot(p, g_TexV.xyz)) / max(along, 0.0001) + g_TexU.w).r;
#endif
#if defined(BIAS) && BIAS
    light *= saturate(dot(p, g_BiasPlane.xyz) + g_BiasPlane.w);
#endif
    float scene = tex2D(s_Depth, tc).r * g_DepthParams.x + g_DepthParams.y;
#if defined(SOFTSLICE) && SOFTSLICE
    light *= saturate((scene - screen.z) * g_Soft.x + g_Soft.y);
#else
    light *= screen.z < scene ? 1.0 : 0.0;
#endif
    light *= lerp(1.0, saturate(abs(dot(p, g_Facing.xyz) + g_Facing.w)), g_ForwardFacing.w);
    return float4(g_Color.rgb * light * (1.0 - fog.a), light);
}
