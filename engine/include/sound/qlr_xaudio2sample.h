// A sample of the audio back end: its file found under the extensions
// "ogg", "xma" and "wav", its data decoded into one 16-byte aligned block.
#pragma once
#include "sound/qlr_commonformat.h"
#include "sound/qlr_xsoundsample.h"

namespace qlr {

class VFile;
class XAudio2System;

enum SampleType : uint { SAMPLE_NONE = 0, SAMPLE_OGG = 1, SAMPLE_RIFF = 2 };

// Where a RIFF file's sample data lies and its format.
struct WaveDescription {
    uint dataOffset = 0;
    uint dataSize = 0;
    CommonFormat format;
};

class QLR_API XAudio2Sample : public XSoundSample {
    QLR_TYPE_INFO_MEMBERS(XAudio2Sample, XSoundSample, TYPEID_XAUDIO2SAMPLE)
public:
    XAudio2Sample(XAudio2System* owner, CStr name);
    ~XAudio2Sample() override;

    void Unload() override;
    // A stream over the sample's file (Ogg or RIFF); null when no file opens.
    XSoundStreaming* CreateStreaming() override;
    uint GetSize() override { return m_iDataSize; }

    // Opens the file and decodes it in the calling thread.
    bool LoadNow();
    // Loads in the calling thread, marking the sample loaded and resident
    // or unable to load.
    void QueueLoad();
    // The sample's file: the remembered one, or the first of the three
    // extensions that opens. Null when none does.
    VFile* OpenFile(SampleType* type);
    // Decodes a whole RIFF file from its start.
    bool LoadRIFF(VFile* file);
    // Decodes a whole Ogg Vorbis file (mono or stereo) from its start.
    bool LoadOGG(VFile* file);
    // The most 16-bit values a decoded Ogg sample may hold (128 MiB).
    static constexpr uint MAX_OGG_SAMPLES = 1u << 26;

    // Walks the chunks of a RIFF/WAVE file; false for files that do not hold
    // PCM or MS-ADPCM data with sound format fields.
    static bool ReadWaveHeader(VFile* file, WaveDescription& wave);

    // The buffer that plays the whole sample for a sound: from the position
    // (seconds) to the end, marked the end of the stream; a sound without
    // SFX_ONCE loops from loopBegin for loopEnd - loopBegin frames (to the
    // end when that is 0) until told to stop looping. False without data.
    bool InitBuffer(plat::AudioBuffer& buffer, uint flags, float position, uint loopBegin, uint loopEnd,
                    void* context) const;

    const uint8_t* GetData() const { return m_pData; }
    uint GetDataSize() const { return m_iDataSize; }
    SampleType GetType() const { return m_eType; }
    const CommonFormat* GetFormat() const { return m_pFormat; }
    // A stream over the sample's file gives the sample its format.
    void SetFormat(const CommonFormat* format) { m_pFormat = format; }

    // Aligned blocks: the start moved up by 1 to 16 bytes, the distance kept
    // in the byte before it.
    static uint8_t* AllocAligned(uint size);
    static void FreeAligned(uint8_t* block);

private:
    XAudio2System* m_pSystem;
    uint8_t* m_pData = nullptr;
    uint m_iDataSize = 0;
    SampleType m_eType = SAMPLE_NONE;
    const CommonFormat* m_pFormat = nullptr;
};

} // namespace qlr
