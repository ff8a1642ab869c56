// Streams an Ogg Vorbis file (mono or stereo) as 16-bit PCM, buffer by buffer.
#pragma once
#include "sound/qlr_oggdecoder.h"
#include "sound/qlr_xsoundstreaming.h"

namespace qlr {

class XAudio2Sample;

class QLR_API OggStreaming : public XSoundStreaming {
public:
    // Takes the stream over and opens the decoder on it; without valid
    // headers (or with more than two channels) the stream has no buffers.
    OggStreaming(XAudio2System* module, XAudio2Sample* sample, VFile* stream);

    int Read(uint8_t* destination, uint n, bool loop, uint& count) override;

private:
    OggDecoder m_Decoder;
};

} // namespace qlr
