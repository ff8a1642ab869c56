#include "sound/qlr_xsoundstreaming.h"

#include <cstring>

#include "files/qlr_vfile.h"
#include "plat_audio.h"
#include "sound/qlr_xaudio2sample.h"
#include "sound/qlr_xaudio2system.h"

namespace qlr {

namespace {

// Larger buffers than this come only from damaged headers.
constexpr uint64_t kMaxStreamBuffer = 8u << 20;

} // namespace

XSoundStreaming::XSoundStreaming(VFile* stream) : m_pStream(stream) {}

XSoundStreaming::~XSoundStreaming()
{
    for (uint8_t*& buffer : m_pBuffers) {
        XAudio2Sample::FreeAligned(buffer);
        buffer = nullptr;
    }
    if (m_pStream)
        m_pStream->Close();
    m_pStream = nullptr;
}

bool XSoundStreaming::SetFormat(const CommonFormat& format)
{
    return SetFormat(format, 2ull * format.samplesPerSec * format.bitsPerSample / 8);
}

bool XSoundStreaming::SetFormat(const CommonFormat& format, uint64_t size)
{
    if (format.channels == 0 || format.bitsPerSample == 0 || format.samplesPerSec == 0 || format.blockAlign == 0)
        return false;
    // The buffer must hold at least one frame and whole frames only.
    if (size == 0 || size > kMaxStreamBuffer || size < format.blockAlign)
        return false;
    m_Format = format;
    // Compressed data is queued in whole blocks.
    m_iBufferSize = format.formatTag == CommonFormat::TAG_PCM ? uint(size) : uint(size / format.blockAlign * format.blockAlign);
    for (uint8_t*& buffer : m_pBuffers) {
        buffer = XAudio2Sample::AllocAligned(m_iBufferSize);
        if (!buffer)
            return false;
    }
    return true;
}

int XSoundStreaming::StreamNext(XAudio2System* module, uint slot, bool loop, uint operationSet, void* endContext)
{
    plat::AudioSourceVoice* voice = module ? module->GetStreamingVoice(slot) : nullptr;
    if (!voice || !IsValid())
        return READ_END;
    const uint bits = m_Format.bitsPerSample;
    const uint channels = m_Format.channels;
    const uint n = uint(uint64_t(m_iBufferSize) * 8 / bits);
    const bool first = m_iIndex < 0;
    const uint index = first ? 0 : uint(m_iIndex);
    uint8_t* buffer = m_pBuffers[index];
    uint count = 0;
    const int result = Read(buffer, n, loop, count);
    if (result == READ_NOT_READY)
        return READ_NOT_READY;
    m_iIndex = int((index + 1) % NUM_BUFFERS);
    bool full = false;
    uint bytes = 0;
    if (result == READ_DATA && count > 0) {
        count = count > n ? n : count;
        bytes = uint(uint64_t(count) * bits / 8);
        full = count == n;
    } else {
        // The end: one frame of silence carries the end-of-stream mark (a
        // zeroed block, silent too, for compressed data). Unsigned 8-bit
        // samples are silent at 128.
        bytes = m_Format.formatTag == CommonFormat::TAG_PCM ? channels * bits / 8 : m_Format.blockAlign;
        std::memset(buffer, m_Format.formatTag == CommonFormat::TAG_PCM && bits == 8 ? 0x80 : 0, bytes);
        count = channels;
    }
    plat::AudioBuffer submit;
    submit.audioBytes = bytes;
    submit.audioData = buffer;
    submit.playBegin = 0;
    submit.playLength = m_Format.formatTag == CommonFormat::TAG_PCM ? count / channels : 0;
    if (!full) {
        submit.flags = plat::AUDIO_END_OF_STREAM;
        submit.context = endContext;
    }
    voice->SubmitSourceBuffer(submit);
    if (first)
        voice->Start(operationSet);
    return full ? READ_DATA : READ_END;
}

} // namespace qlr
