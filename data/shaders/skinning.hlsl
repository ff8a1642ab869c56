// Skinned vertices (SKIN): the bone-weight mask in c4-c5 and the bone
// matrices of the drawn mesh from c36 on, three registers each.
#ifndef SKINNING_HLSL
#define SKINNING_HLSL
#ifdef SKIN
float4 g_WeightMask[2] : register(c4);
float4 g_Bones[219] : register(c36);

// The weighted sum of the vertex's bones; the mask keeps the weights the
// mesh has and makes the last one the rest to 1.
float3x4 SkinMatrix(float4 weights, float4 indices)
{
    float4 w = weights * g_WeightMask[0] + g_WeightMask[1] * (1.0 - dot(weights.xyz, 1.0));
    float3x4 m = 0;
    for (int i = 0; i < 4; ++i) {
        int b = int(indices[i] * 255.0) * 3;
        m += w[i] * float3x4(g_Bones[b], g_Bones[b + 1], g_Bones[b + 2]);
    }
    return m;
}
#endif
#endif
