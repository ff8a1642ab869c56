#include "sound/qlr_wavestreaming.h"

#include <algorithm>

#include "files/qlr_vfile.h"
#include "sound/qlr_xaudio2system.h"

namespace qlr {

WaveStreaming::WaveStreaming(XAudio2System* module, XAudio2Sample* sample, VFile* stream) : XSoundStreaming(stream)
{
    if (!m_pStream || !module || !XAudio2Sample::ReadWaveHeader(m_pStream, m_Wave) ||
        !m_pStream->Seek(int(m_Wave.dataOffset), SEEK_FROM_START))
        return;
    // A data chunk that claims more than the file holds plays what there is.
    const int64_t available = int64_t(m_pStream->GetLength()) - m_Wave.dataOffset;
    m_iDataBytes = uint(std::clamp<int64_t>(available, 0, m_Wave.dataSize));
    const CommonFormat* format = module->InternFormat(m_Wave.format);
    if (!format || !SetFormat(*format))
        return;
    if (sample)
        sample->SetFormat(format);
}

uint WaveStreaming::ReadData(uint8_t* destination, uint bytes)
{
    bytes = std::min(bytes, m_iDataBytes - m_iDataRead);
    const int got = bytes ? m_pStream->Read(destination, int(bytes)) : 0;
    if (got <= 0)
        return 0;
    m_iDataRead += uint(got);
    return uint(got);
}

int WaveStreaming::Read(uint8_t* destination, uint n, bool loop, uint& count)
{
    count = 0;
    if (!IsValid())
        return READ_END;
    const uint bits = m_Format.bitsPerSample;
    const uint wanted = uint(uint64_t(n) * bits / 8);
    uint done = ReadData(destination, wanted);
    // Looping: start over from the data until the request is filled; data
    // that gives nothing ends the stream instead.
    while (done < wanted && loop) {
        if (!m_pStream->Seek(int(m_Wave.dataOffset), SEEK_FROM_START))
            break;
        m_iDataRead = 0;
        const uint got = ReadData(destination + done, wanted - done);
        if (got == 0)
            break;
        done += got;
    }
    count = uint(uint64_t(done) * 8 / bits);
    return count ? READ_DATA : READ_END;
}

} // namespace qlr
