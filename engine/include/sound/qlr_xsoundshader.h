// A playable sound shader: the samples one of which is picked each time it
// plays, and the parameters it plays with. The sound system's registries
// hold one reference of each; the last release takes it out of them.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "core/qlr_item.h"
#include "core/qlr_typeids.h"
#include "sound/qlr_xsoundcone.h"

namespace qlr {

class ISoundSystem;
class SoundShaderSource;
class XSoundSample;

// Shader flags.
enum SoundShaderFlags : uint {
    SSF_SPATIAL = 0x1,
    SSF_AMBIENT = 0x2,
    SSF_FREQCONTROL = 0x4,
    SSF_STREAM = 0x8,
    SSF_MUSIC = 0x10,
    SSF_LOOP = 0x20,
    SSF_CYCLE = 0x80,
    SSF_DIRECTIONAL = 0x100,
    SSF_NOTEST = 0x1000000,
};

class QLR_API XSoundShader : public Item {
    QLR_TYPE_INFO_MEMBERS(XSoundShader, Item, TYPEID_XSOUNDSHADER)
    QLR_SMALLBLOCK_OPERATORS
public:
    // The random numbers of the random pick, 0 .. 32767 (the C library's
    // rand unless replaced).
    using RandomFunction = int (*)();
    static RandomFunction SetRandomFunction(RandomFunction function);

    XSoundShader(ISoundSystem* owner, CStr name);
    // Releases the samples and leaves the sound system's shader registries.
    ~XSoundShader() override;
    XSoundShader(const XSoundShader&) = delete;
    XSoundShader& operator=(const XSoundShader&) = delete;

    // Takes the parameters of the source and settles the samples: an
    // unchanged list of names keeps the samples it has; otherwise the
    // samples are found or created by name in the sound system, those the
    // new list still uses held across the change.
    virtual bool InitFromSource(const SoundShaderSource* source);

    ISoundSystem* GetOwner() const { return m_pOwner; }
    uint GetFlags() const { return m_iFlags; }
    bool IsFlagSet(uint flags) const { return (m_iFlags & flags) != 0; }
    float GetVolume() const { return m_fVolume; }
    float GetRolloff() const { return m_fRolloff; }
    float GetDoppler() const { return m_fDoppler; }
    float GetRange() const { return m_fRange; }
    float GetMinRange() const { return m_fMinRange; }
    ushort GetRate() const { return m_iRate; }
    signed char GetPriority() const { return m_iPriority; }
    uint GetLoopBegin() const { return m_iLoopBegin; }
    uint GetLoopEnd() const { return m_iLoopEnd; }
    const XSoundCone& GetCone() const { return m_Cone; }
    uint GetNumSamples() const { return m_iNumSamples; }

    // The sample to play: index 0xFFFFFFFF lets the shader choose (cycling
    // in order, or at random without repeating the last pick); any other
    // index must be below the sample count. Null without samples.
    XSoundSample* GetSample(uint index, bool = false);
    CStr GetSampleName(uint index) const;

protected:
    XSoundSample* GetSampleByIndex(uint index) const;
    // Releases every sample and frees the array.
    void ReleaseSamples();

private:
    // The sound system lets go of objects that outlive its registries.
    friend class ISoundSystem;
    ISoundSystem* m_pOwner;
    uint m_iFlags = 0;
    float m_fVolume = 1.0f;
    float m_fRolloff = 1.0f;
    float m_fDoppler = 1.0f;
    float m_fRange = 8192.0f;
    float m_fMinRange = 16.0f;
    ushort m_iRate = 0;
    signed char m_iPriority = 0;
    uint m_iLoopBegin = 0;
    uint m_iLoopEnd = 0;
    ushort m_iSelection = 0;
    ushort m_iNumSamples = 0;
    // One sample is held here directly, several through an array.
    union {
        XSoundSample* m_pSample;
        XSoundSample** m_pSamples;
    };
    XSoundCone m_Cone;
};

} // namespace qlr
