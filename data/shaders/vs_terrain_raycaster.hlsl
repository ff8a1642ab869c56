// The full-target strip of the terrain shadow map: position and the
// texture coordinates of the height texture.
#include "common.hlsl"

struct Out {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

Out main(float2 position : POSITION, float2 uv : TEXCOORD0)
{
    Out o;
    o.position = float4(position, 0.5, 1.0);
    o.uv = uv;
    return o;
}
