// Refracting meshes: object rows c32-c34, view c20-c22 and projection
// c16-c19, the eye c31. SKIN: the bone-weight mask c4-c5 and the bone
// matrices from c36 (the first row keeps the first n - 1 weights of n,
// the second puts the rest to 1 on the n-th).
// SPECULAR: the view vector in tangent space reaches the pixel shader.
// TC2: the second texture-coordinate set.
#include "common.hlsl"

float4 g_WeightMask[2] : register(c4);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_Eye : register(c31);
float3x4 g_Object : register(c32);
float4 g_Bones[219] : register(c36);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 screen : TEXCOORD1;
    float3 view : TEXCOORD2;
    float4 fog : TEXCOORD3;
};

Out main(float3 position : POSITION, float4 weights : BLENDWEIGHT, float4 indices : BLENDINDICES,
         float4 normal : NORMAL, float4 tangent : TANGENT, float4 binormal : BINORMAL, float2 uv0 : TEXCOORD0,
         float2 uv1 : TEXCOORD1)
{
    float3 local = position;
    float3 n = normal.xyz * 2.0 - 1.0;
    float3 t = tangent.xyz * 2.0 - 1.0;
    float3 b = binormal.xyz * 2.0 - 1.0;
#if defined(SKIN) && SKIN
    float4 w = weights * g_WeightMask[0] + g_WeightMask[1] * (1.0 - dot(weights * g_WeightMask[0], 1.0));
    float3x4 m = 0;
    for (int i = 0; i < 4; ++i) {
        int k = int(indices[i] * 255.0) * 3;
        m += w[i] * float3x4(g_Bones[k], g_Bones[k + 1], g_Bones[k + 2]);
    }
    local = mul(m, float4(position, 1.0));
    n = mul((float3x3)m, n);
    t = mul((float3x3)m, t);
    b = mul((float3x3)m, b);
#endif
    float3 world = mul(g_Object, float4(local, 1.0));
    Out o;
    o.position = mul(float4(mul(g_View, float4(world, 1.0)), 1.0), g_Projection);
    o.screen = o.position;
    o.uv = float4(uv0 / 2048.0, 0, 0);
#if defined(TC2) && TC2
    o.uv.zw = uv1 / 2048.0;
#endif
    o.view = 0;
#if defined(SPECULAR) && SPECULAR
    float3 e = g_Eye.xyz - world;
    o.view = float3(dot(e, mul((float3x3)g_Object, t)), dot(e, mul((float3x3)g_Object, b)),
                    dot(e, mul((float3x3)g_Object, n)));
#endif
    o.fog = 0;
    return o;
}
