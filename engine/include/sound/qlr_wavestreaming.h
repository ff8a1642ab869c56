// Streams the sample data of a RIFF file (PCM or MS-ADPCM) buffer by buffer.
#pragma once
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xsoundstreaming.h"

namespace qlr {

class QLR_API WaveStreaming : public XSoundStreaming {
public:
    // Takes the stream over and reads its header; without a usable header the
    // stream has no buffers. The interned format is stored in the sample too.
    WaveStreaming(XAudio2System* module, XAudio2Sample* sample, VFile* stream);

    int Read(uint8_t* destination, uint n, bool loop, uint& count) override;

private:
    // Reads from the data at the current place; answers the bytes read.
    uint ReadData(uint8_t* destination, uint bytes);

    WaveDescription m_Wave;
    // The data the file really holds, and how much of it has been read.
    uint m_iDataBytes = 0;
    uint m_iDataRead = 0;
};

} // namespace qlr
