// Shared by the gfx9 sources: the scope every device call runs in.
#pragma once
#include "plat_gfx9_device.h"

#include <cstring>

namespace plat::gfx9 {

// Marks one device call: flags a second thread inside the device, runs the
// test hook, serialises the calls of a multithreaded device.
class CallScope {
public:
    CallScope(Device* device, Call call) : m_pDevice(device)
    {
        if (m_pDevice)
            m_bOwner = m_pDevice->EnterCall(call);
    }
    ~CallScope()
    {
        if (m_pDevice)
            m_pDevice->LeaveCall(m_bOwner);
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    Device* m_pDevice;
    bool m_bOwner = false;
};

// A 16-bit float from a 32-bit one, rounded to nearest.
inline uint16_t HalfFromFloat(float value)
{
    uint32_t f;
    std::memcpy(&f, &value, 4);
    const uint32_t sign = (f >> 16) & 0x8000;
    const int32_t exponent = int32_t((f >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = f & 0x7FFFFF;
    if (((f >> 23) & 0xFF) == 0xFF)
        return uint16_t(sign | 0x7C00 | (mantissa ? 0x200 : 0));
    if (exponent >= 31)
        return uint16_t(sign | 0x7C00);
    if (exponent <= 0) {
        if (exponent < -10)
            return uint16_t(sign);
        return uint16_t(sign | ((((mantissa | 0x800000) >> (1 - exponent)) + 0x1000) >> 13));
    }
    // Rounding up may carry into the exponent (and up to infinity).
    return uint16_t(sign | ((uint32_t(exponent) << 10) + ((mantissa + 0x1000) >> 13)));
}

// One texel of a format the filters know as normalised channels (r, g, b,
// a): packed channels scaled to 0..1, half and float channels as they are;
// a channel the format lacks reads 0 (alpha 1). False for a format the
// filters do not know (block formats among them).
bool ReadTexel(uint32_t format, const uint8_t* texel, float out[4]);
// The reverse: packed channels rounded to nearest and clamped, halves
// rounded to nearest.
bool WriteTexel(uint32_t format, const float in[4], uint8_t* texel);
// ReadTexel for count texels, `step` bytes apart from `first`, the format
// looked at once: out[i] as ReadTexel gives texel i.
bool ReadTexels(uint32_t format, const uint8_t* first, ptrdiff_t step, uint32_t count, float (*out)[4]);
// WriteTexel for count texels, one after another from `first`, the format
// looked at once.
bool WriteTexels(uint32_t format, const float (*in)[4], uint32_t count, uint8_t* first);
// Bytes of one texel; 0 for a format the filters do not know.
uint32_t TexelBytes(uint32_t format);

// Binds an object to a state slot, holding a reference while bound.
template <class T> void Device::Bind(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    T* old = slot;
    slot = object;
    if (old)
        old->Release();
}

} // namespace plat::gfx9
