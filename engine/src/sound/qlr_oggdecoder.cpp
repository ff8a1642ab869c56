#include "sound/qlr_oggdecoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>

#include "files/qlr_vfile.h"
#include "sound/qlr_codecallocator.h"

namespace qlr {

OggDecoder::OggDecoder()
{
    ogg_sync_init(&m_Sync);
    vorbis_info_init(&m_Info);
    vorbis_comment_init(&m_Comment);
}

OggDecoder::~OggDecoder()
{
    Close();
    vorbis_comment_clear(&m_Comment);
    vorbis_info_clear(&m_Info);
    ogg_sync_clear(&m_Sync);
}

void OggDecoder::Close()
{
    if (m_bDsp) {
        vorbis_block_clear(&m_Block);
        vorbis_dsp_clear(&m_Dsp);
        m_bDsp = false;
    }
    if (m_bStream) {
        ogg_stream_clear(&m_Stream);
        m_bStream = false;
    }
    vorbis_comment_clear(&m_Comment);
    vorbis_info_clear(&m_Info);
    vorbis_info_init(&m_Info);
    vorbis_comment_init(&m_Comment);
    ogg_sync_reset(&m_Sync);
    m_bOpen = false;
    m_bEnd = false;
    m_bFailed = false;
    m_pFile = nullptr;
}

bool OggDecoder::Refused(uint refusals)
{
    if (CodecAllocator::GetRefusals() != refusals)
        m_bFailed = true;
    return m_bFailed;
}

bool OggDecoder::ReadMore()
{
    char* buffer = ogg_sync_buffer(&m_Sync, READ_CHUNK);
    if (!buffer || !m_pFile)
        return false;
    const int got = m_pFile->Read(buffer, int(READ_CHUNK));
    if (got <= 0)
        return false;
    ogg_sync_wrote(&m_Sync, got);
    return true;
}

// The next whole page; each call reads on until one is complete or the file
// ends, so data without pages ends with the file.
bool OggDecoder::NextPage()
{
    for (;;) {
        const int result = ogg_sync_pageout(&m_Sync, &m_Page);
        if (result == 1)
            return true;
        if (result == 0 && !ReadMore())
            return false;
    }
}

bool OggDecoder::NextPacket()
{
    for (;;) {
        const int result = ogg_stream_packetout(&m_Stream, &m_Packet);
        if (result == 1)
            return true;
        if (result < 0)
            continue; // a gap: go on with the next packet
        if (m_bEnd || !NextPage())
            return false;
        if (ogg_stream_pagein(&m_Stream, &m_Page) == 0 && ogg_page_eos(&m_Page))
            m_bEnd = true;
    }
}

bool OggDecoder::Open(VFile* file)
{
    Close();
    const uint refusals = CodecAllocator::GetRefusals();
    m_bOpen = OpenHeaders(file) && !Refused(refusals);
    return m_bOpen;
}

bool OggDecoder::OpenHeaders(VFile* file)
{
    m_pFile = file;
    if (!NextPage())
        return false;
    ogg_stream_init(&m_Stream, ogg_page_serialno(&m_Page));
    m_bStream = true;
    if (ogg_stream_pagein(&m_Stream, &m_Page) != 0 || ogg_stream_packetout(&m_Stream, &m_Packet) != 1 ||
        vorbis_synthesis_headerin(&m_Info, &m_Comment, &m_Packet) != 0)
        return false;
    for (int headers = 1; headers < 3;) {
        const int result = ogg_stream_packetout(&m_Stream, &m_Packet);
        if (result < 0)
            return false;
        if (result == 1) {
            if (vorbis_synthesis_headerin(&m_Info, &m_Comment, &m_Packet) != 0)
                return false;
            ++headers;
            continue;
        }
        if (!NextPage())
            return false;
        ogg_stream_pagein(&m_Stream, &m_Page);
    }
    if (m_Info.channels < 1 || m_Info.rate < 1)
        return false;
    if (vorbis_synthesis_init(&m_Dsp, &m_Info) != 0)
        return false;
    vorbis_block_init(&m_Dsp, &m_Block);
    m_bDsp = true;
    return true;
}

namespace {

// A decoded value scaled by 32767, rounded to the nearest integer (ties to
// even) and clamped to 16 bits; damaged data that gives NaN is silence.
inline int16_t ToPcm16(float value)
{
    float v = value * 32767.0f;
    if (!(v == v))
        v = 0.0f;
    v = std::clamp(v, -32768.0f, 32767.0f);
#if defined(__SSE2__)
    return int16_t(_mm_cvtss_si32(_mm_set_ss(v)));
#else
    return int16_t(std::nearbyint(v));
#endif
}

} // namespace

uint OggDecoder::Read(int16_t* out, uint n)
{
    if (!m_bOpen || m_bFailed)
        return 0;
    const uint refusals = CodecAllocator::GetRefusals();
    const uint channels = uint(m_Info.channels);
    uint produced = 0;
    while (produced < n) {
        float** pcm = nullptr;
        const int frames = vorbis_synthesis_pcmout(&m_Dsp, &pcm);
        if (frames > 0) {
            if (channels > 2) {
                vorbis_synthesis_read(&m_Dsp, frames);
                continue;
            }
            const uint take = std::min(uint(frames), (n - produced) / channels);
            if (take == 0)
                break;
            for (uint f = 0; f < take; ++f) {
                for (uint c = 0; c < channels; ++c) {
                    out[produced++] = ToPcm16(pcm[c][f]);
                }
            }
            vorbis_synthesis_read(&m_Dsp, int(take));
            continue;
        }
        if (!NextPacket())
            break;
        if (vorbis_synthesis(&m_Block, &m_Packet) == 0)
            vorbis_synthesis_blockin(&m_Dsp, &m_Block);
        if (Refused(refusals))
            break;
    }
    // What the codec made after a refusal is not played.
    return Refused(refusals) ? 0 : produced;
}

} // namespace qlr
