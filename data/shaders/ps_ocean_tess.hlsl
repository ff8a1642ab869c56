// The wave spectrum at time c0.x: h0(k) e^(iwt) + conj(h0(k')) e^(-iwt),
// the amplitudes (s0: h0(k) in red and green, h0(k') in blue and alpha)
// times the scale c0.y, the angular frequency w from s1.
#include "common.hlsl"

float4 g_Time : register(c0);
sampler2D s_Amplitude : register(s0);
sampler2D s_Frequency : register(s1);

float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    float4 h = tex2D(s_Amplitude, uv) * g_Time.y;
    float phase = tex2D(s_Frequency, uv).r * g_Time.x;
    float s = sin(phase), c = cos(phase);
    return float4((h.z * c - h.w * s) + (h.x * c - h.y * s), (-h.z * s - h.w * c) + (h.y * c + h.x * s), 0.0, 0.0);
}
