// A sound positioned at its emitter: it has a voice only while its emitter
// is within hearing of the scene's listener (a playing sound keeps it up to
// 1.1 × its range); out of hearing it is virtual and only its position ages.
#pragma once
#include "sound/qlr_soundpositioner.h"
#include "sound/qlr_xaudio2sound.h"

namespace qlr {

struct XSoundCone;

class QLR_API XAudio2SpatialSound : public XAudio2Sound {
public:
    XAudio2SpatialSound(uint slot, uint flags, uint shaderFlags, float range, float minRange, float doppler);
    SoundType GetType() const override { return SOUNDTYPE_SPATIAL; }
    uint Update(XAudio2System* module, uint scene, XSoundRef* slot, double seconds, int64_t now,
                uint operationSet) override;

    float GetRange() const { return m_fRange; }
    float GetDopplerFactor() const { return m_fDoppler; }
    const SoundPositioner::Curve& GetVolumeCurve() const { return m_VolumeCurve; }

    const XSoundCone* m_pCone = nullptr; // the shader's, for directional sounds
    int64_t m_iLast3D = 0;

private:
    float m_fRange;
    float m_fDoppler;
    SoundPositioner::Curve m_VolumeCurve;
};

} // namespace qlr
