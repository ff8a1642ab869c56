// Particles of the ambient passes. Sprites (the default) and streaks
// (STREAK) are instanced: stream 0 gives the corner number (BLENDINDICES),
// stream 1 the particle's record once per instance (position and size,
// then its texture data); points (POINT) are one record a vertex drawn as
// point sprites. Camera axes c36-c37, sprite scale and centre c42 (x, y
// scale, x, y centre), tiles c38 (1 / u, 1 / v, u, u * v), the emitter's
// values c40 (parameter, size, stretch) and its parameter texture (vertex
// sampler 0, rows addressed by c39), the camera fade and light scale c41
// (s, -a * s, 1 - lightscale, 256), the view's depth axis c33, the eye c31
// (POINT: c32 with the target height), the ambient light's direction c12,
// the fog block c0-c3, view c20-c22 and projection c16-c19. SHADOW: the
// terrain shadow c24 (vertex sampler 3). SOFT: the view depth reaches the
// pixel shader. NRM: the light direction in the particle's frame.
#include "common.hlsl"

float4 g_Fog[4] : register(c0);
float4 g_AmbientDir : register(c12);
float4x4 g_Projection : register(c16);
float3x4 g_View : register(c20);
float4 g_TerrainShadow : register(c24);
float4 g_Eye : register(c31);
float4 g_PointEye : register(c32);
float4 g_ViewDepth : register(c33);
float4 g_Axes[2] : register(c36);
float4 g_Tiles : register(c38);
float4 g_ParmRows : register(c39);
float4 g_Emitter : register(c40);
float4 g_CameraFade : register(c41);
float4 g_SpriteScale : register(c42);
sampler2D s_Parameters : register(s0);
sampler2D s_TerrainShadow : register(s3);

struct Out {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 color : COLOR0;
    float4 fog : TEXCOORD1;
    float4 depth : TEXCOORD2;
    float3 light : TEXCOORD3;
#if defined(POINT)
    float size : PSIZE;
#endif
};

#if defined(POINT)
Out main(float4 record : POSITION, float data : TEXCOORD0)
#elif defined(STREAK)
Out main(float2 corner : BLENDINDICES, float4 record : POSITION, float4 data : TEXCOORD0)
#else
Out main(float2 corner : BLENDINDICES, float4 record : POSITION, float2 data : TEXCOORD0)
#endif
{
    float4 parms = tex2Dlod(s_Parameters, float4(frac(data.x), g_ParmRows.x, 0, 0));
    float size = record.w * g_Emitter.y * parms.w;
    float3 world = record.xyz;
    float2 uv = float2(0, 0);
#if !defined(POINT)
    float2 side = float2(fmod(corner.x, 2.0), floor(corner.x / 2.0));
#if defined(STREAK)
    float3 along = g_Axes[0].xyz * (side.y - 1.5) * g_Emitter.z;
    world += along * size + g_Axes[1].xyz * (side.x - 0.5) * size;
#else
    float2 offset = (side - 0.5 + g_SpriteScale.zw) * g_SpriteScale.xy * size;
    world += g_Axes[0].xyz * offset.x + g_Axes[1].xyz * offset.y;
#endif
    uv = side;
#endif
    float frame = floor(frac(data.x * g_ParmRows.w) * g_Tiles.w);
    float2 tile = float2(fmod(frame, g_Tiles.z), floor(frame / g_Tiles.z));
    Out o;
    float3 view = mul(g_View, float4(world, 1.0));
    o.position = mul(float4(view, 1.0), g_Projection);
    o.uv = float4((tile + uv) * g_Tiles.xy, 0, 0);
    float distance = dot(world - g_Eye.xyz, g_ViewDepth.xyz);
    o.color = parms;
    o.color.a *= saturate(distance * g_CameraFade.x + g_CameraFade.y);
    o.fog = float4(g_Fog[0].rgb, saturate(distance * g_Fog[2].x + g_Fog[2].y) * g_Fog[0].a);
    o.depth = float4(view.z, size, g_CameraFade.z, 0);
    o.light = -g_AmbientDir.xyz;
#if defined(SHADOW) && SHADOW
    o.depth.w = g_TerrainShadow.x * tex2Dlod(s_TerrainShadow, float4(world.xy * g_TerrainShadow.zw, 0, 0)).r;
#endif
#if defined(POINT)
    o.size = size * g_PointEye.w / max(distance, 1.0);
#endif
    return o;
}
