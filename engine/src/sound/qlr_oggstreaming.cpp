#include "sound/qlr_oggstreaming.h"

#include "files/qlr_vfile.h"
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xaudio2system.h"

namespace qlr {

OggStreaming::OggStreaming(XAudio2System* module, XAudio2Sample* sample, VFile* stream) : XSoundStreaming(stream)
{
    if (!m_pStream || !module || !m_Decoder.Open(m_pStream))
        return;
    const uint channels = m_Decoder.GetChannels();
    if (channels < 1 || channels > 2)
        return; // only mono and stereo decode
    const CommonFormat* format = module->InternFormat(CommonFormat::Pcm16(channels, m_Decoder.GetRate()));
    if (!format || !SetFormat(*format))
        return;
    if (sample)
        sample->SetFormat(format);
}

int OggStreaming::Read(uint8_t* destination, uint n, bool loop, uint& count)
{
    count = 0;
    if (!IsValid())
        return READ_END;
    int16_t* out = reinterpret_cast<int16_t*>(destination);
    uint done = m_Decoder.Read(out, n);
    // Looping: decode again from the file's start until the request is
    // filled; a pass that gives nothing ends the stream instead, and so does
    // a decode that failed.
    while (done < n && loop && !m_Decoder.HasFailed()) {
        m_Decoder.Close();
        if (!m_pStream->Seek(0, SEEK_FROM_START) || !m_Decoder.Open(m_pStream))
            break;
        const uint got = m_Decoder.Read(out + done, n - done);
        if (got == 0)
            break;
        done += got;
    }
    count = done;
    return count ? READ_DATA : READ_END;
}

} // namespace qlr
