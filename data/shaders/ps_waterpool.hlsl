// Water pools: the shadow map parameters c1, colour c2 (w: normal
// flattening), ambient c3 (w: user sharpness), diffuse c4, waves c5 (b2),
// the target c6, refraction c7, sun specular c8, reflection colour c9,
// depth blends c10 and c11, time and caustics c12, aberration c13, foam
// colour c14, depth parameters c15, the spot c16, emissive c17, the lit
// colour c18. Samplers: normal map s0, foam s1 (b0), user normal and
// colour s2, s3 (b1), the scene behind s4, depth s5, shadows s6, s7, the
// environment s8, the terrain's height map s9 (TERRAIN), caustics s10 (b3).
// OPT1: view rays c28-c31, the eye c21, the sun c20 and the viewport c19.
// LIGHT: each light added.
#include "common.hlsl"

float4 g_ShadowParams : register(c1);
float4 g_Color : register(c2);
float4 g_Ambient : register(c3);
float4 g_Diffuse : register(c4);
float4 g_Waves : register(c5);
float4 g_Target : register(c6);
float4 g_Refraction : register(c7);
float4 g_Specular : register(c8);
float4 g_Reflection : register(c9);
float4 g_DepthBlend : register(c10);
float4 g_UserBlend : register(c11);
float4 g_Time : register(c12);
float4 g_Aberration : register(c13);
float4 g_FoamColor : register(c14);
float4 g_DepthParams : register(c15);
float4 g_Spot : register(c16);
float4 g_Emissive : register(c17);
float4 g_Lit : register(c18);
#if defined(OPT1)
float4 g_Viewport : register(c19);
float4 g_Sun : register(c20);
float4 g_Eye : register(c21);
float4 g_Rays[4] : register(c28);
#endif
bool g_Foam : register(b0);
bool g_User : register(b1);
bool g_HasWaves : register(b2);
bool g_Caustic : register(b3);
sampler2D s_Normal : register(s0);
sampler2D s_Foam : register(s1);
sampler2D s_UserNormal : register(s2);
sampler2D s_UserColor : register(s3);
sampler2D s_Scene : register(s4);
sampler2D s_Depth : register(s5);
samplerCUBE s_Environment : register(s8);
sampler2D s_TerrainHeight : register(s9);
sampler2D s_Caustic : register(s10);

float4 main(float4 uv : TEXCOORD0, float4 uv2 : TEXCOORD1, float4 world : TEXCOORD2, float4 screen : TEXCOORD3,
            float4 fog : TEXCOORD4) : COLOR0
{
    float3 n = tex2D(s_Normal, uv.xy).xyz * 2.0 - 1.0;
    if (g_HasWaves)
        n.xy += g_Waves.xy * 0.01;
    n.z *= g_Refraction.w;
    n = normalize(n);
    float2 tc = screen.xy / screen.w + n.xy * g_Refraction.x + g_Refraction.y;
    float3 scene = tex2D(s_Scene, tc).rgb;
    float depth = tex2D(s_Depth, tc).r * g_DepthParams.x + g_DepthParams.y;
    float thickness = saturate((depth - world.w) * g_DepthBlend.w);
    float3 color = lerp(scene, g_Color.rgb * g_Lit.rgb, saturate(thickness * -g_Refraction.z * 0.001));
    float3 reflected = texCUBE(s_Environment, reflect(normalize(world.xyz), n)).rgb * g_Reflection.rgb;
    color = lerp(color, reflected, g_UserBlend.w);
    color += g_Specular.rgb * pow(saturate(n.z), g_Specular.w);
    if (g_Foam)
        color = lerp(color, tex2D(s_Foam, uv.zw).rgb * g_FoamColor.rgb, g_FoamColor.w * (1.0 - thickness));
    if (g_User)
        color = lerp(color, tex2D(s_UserColor, uv2.xy).rgb + g_Ambient.rgb, saturate(g_Ambient.w * thickness));
    if (g_Caustic)
        color += tex2D(s_Caustic, uv.xy + g_Time.x * 0.01).rgb * g_Time.y;
#if defined(TERRAIN)
    // The shore: the water thins out where the terrain reaches its surface.
    thickness *= saturate(tex2D(s_TerrainHeight, world.xy).r * g_DepthBlend.z);
#endif
    color = lerp(color, fog.rgb, fog.a);
    return float4(color + g_Emissive.rgb, thickness);
}
