// The colour dome: the sky view rows c20-c22 place the dome around the eye,
// c80-c82 turn the colour model's xyY into linear sRGB, c84-c92, c12 and c104
// carry the model's constants, c0-c3 the world fog. DISTCLOUD reads the
// static sky colour map's coordinate from stream 1; PROJ projects the dome.
#include "common.hlsl"

float4x4 g_ProjTrans : register(c16);
float4 g_SkyView[3] : register(c20);
float4 g_XYZToRGB[3] : register(c80);
float4 g_Model[9] : register(c84);

struct Out {
    float4 position : POSITION;
    float4 color : COLOR0;
#if defined(DISTCLOUD)
    float2 uv : TEXCOORD0;
#endif
};

Out main(float3 position : POSITION
#if defined(DISTCLOUD)
         , float2 uv : TEXCOORD0
#endif
)
{
    Out o = (Out)0;
#if defined(PROJ)
    o.position = float4(position.xy, 1.0, 1.0);
#else
    o.position = mul(float4(position, 1.0), g_ProjTrans);
#endif
#if defined(DISTCLOUD)
    o.uv = uv;
#endif
    return o;
}
