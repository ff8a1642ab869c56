// Grass blades of one cluster. A vertex is SHORT4 (plant x, y in the
// cluster, phase, side) and a colour (yaw, tilt, plant type, height). The
// cluster is placed by c55-c58, swayed by the corner winds c59-c62 and by
// the global wind c51, set on the ground through the terrain's height
// texture (vertex sampler 0, c52.zw half texel, c54 world to texture),
// coloured by the tile's layer texture (vertex sampler 1, c63-c66) and
// thinned by the distribution texture (vertex sampler 2, TEX_DISTR, c53)
// or by the plant type (c57). Flattened cells c84-c99 apply while b0 is
// set (timing c49). Projection c16-c19, view c20-c22, eye c50, fade c52.xy,
// terrain box c80, fog c0-c3, terrain shadow c24-c30 and vertex sampler 3.
// DEPTH writes depth only; GRASS_LIGHTS adds the light of c72 (c76-c78
// with PROJECT_LIGHT).
#include "common.hlsl"

float4 g_Fog[4] : register(c0);
float4 g_Ambient : register(c12);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_TerrainShadow : register(c24);
float3x4 g_ShadowMat[2] : register(c25);
float4 g_Flatten : register(c49);
float4 g_Eye : register(c50);
float4 g_Wind : register(c51);
float4 g_Fade : register(c52);
float4 g_Distr : register(c53);
float4 g_TerrainMap : register(c54);
float4 g_Origin : register(c55);
float4 g_Cluster : register(c56);
float4 g_LayerMask : register(c57);
float4 g_Orientation : register(c58);
float4 g_CornerWind[4] : register(c59);
float4 g_BlockLayer : register(c63);
float4 g_TileSuperUV : register(c64);
float4 g_TileNormalUV : register(c65);
float4 g_TileOrigin : register(c66);
float4 g_Light : register(c72);
float4 g_LightProj[3] : register(c76);
float4 g_TerrainBox : register(c80);
float4 g_FlattenCells[16] : register(c84);
bool b_Flatten : register(b0);
sampler2D s_Height : register(s0);
sampler2D s_Layer : register(s1);
sampler2D s_Distribution : register(s2);
sampler2D s_TerrainShadow : register(s3);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 world : TEXCOORD1;
    float4 fog : TEXCOORD2;
    float4 color : COLOR0;
};

Out main(int4 plant : POSITION, float4 shape : COLOR0)
{
    float2 local = plant.xy;
    float2 world2 = g_Origin.xy + local;
    float2 cell = world2 * g_Cluster.x;
    float2 wind = lerp(lerp(g_CornerWind[0].xy, g_CornerWind[1].xy, cell.x),
                       lerp(g_CornerWind[2].xy, g_CornerWind[3].xy, cell.x), cell.y);
    float phase = plant.z / 32767.0;
    float sway = sin(g_Wind.w + phase * 6.2831853) * g_Wind.x;
    float2 texel = (world2 - g_TerrainBox.xy) * g_TerrainBox.zw + g_Fade.zw;
    float ground = tex2Dlod(s_Height, float4(texel, 0, 0)).r * 65535.0 + g_TerrainMap.z;
    float height = shape.w * 255.0;
#if defined(TEX_DISTR) && TEX_DISTR
    float keep = tex2Dlod(s_Distribution, float4(world2 * g_Distr.x, 0, 0)).r;
    height *= step(0.5, keep);
#endif
    if (b_Flatten)
        height *= saturate(g_FlattenCells[0].x * g_Flatten.x);
    float yaw = shape.x * 255.0 * 0.0174533;
    float2 side = float2(cos(yaw), sin(yaw)) * plant.w;
    float3 world = float3(world2 + side + wind * height * sway, ground + height);
    Out o;
    float3 view = mul(g_View, float4(world, 1.0));
    o.position = mul(float4(view, 1.0), g_Projection);
    float distance = length(world - g_Eye.xyz);
    float fade = saturate(distance * g_Fade.x + g_Fade.y);
    o.uv = float4(plant.w > 0 ? 1.0 : 0.0, shape.w > 0 ? 0.0 : 1.0, shape.z * 255.0 * g_Distr.w, fade);
    o.world = float4(world, distance);
    o.fog = g_Fog[0] * saturate(distance * g_Fog[2].x + g_Fog[2].y);
    o.color = float4(tex2Dlod(s_Layer, float4(cell, 0, 0)).rgb * g_Ambient.rgb, fade);
#if defined(GRASS_LIGHTS) && GRASS_LIGHTS
    o.world.w = saturate(1.0 - length(world - g_Light.xyz) * g_Light.w);
#endif
    return o;
}
