#include "sound/qlr_xaudio2sample.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/qlr_endian.h"
#include "common/qlr_memory.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_vfile.h"
#include "sound/qlr_oggdecoder.h"
#include "sound/qlr_oggstreaming.h"
#include "sound/qlr_wavestreaming.h"
#include "sound/qlr_xaudio2system.h"

namespace qlr {

namespace {

constexpr uint kMaxFileName = 256;


bool ReadExactly(VFile* file, void* buffer, int count) { return file->Read(buffer, count) == count; }

// Skips forward through a file; false when it does not hold that much.
bool Skip(VFile* file, uint count)
{
    const int64_t target = int64_t(file->GetPos()) + count;
    if (target > file->GetLength())
        return false;
    return file->Seek(int(target), SEEK_FROM_START);
}

bool IsAdpcmBlockSize(uint samplesPerBlock)
{
    return samplesPerBlock == 32 || samplesPerBlock == 64 || samplesPerBlock == 128 || samplesPerBlock == 256 ||
           samplesPerBlock == 512;
}

} // namespace

XAudio2Sample::XAudio2Sample(XAudio2System* owner, CStr name) : XSoundSample(owner, name.cstr() ? name : CStr("")),
                                                                    m_pSystem(owner)
{
}

XAudio2Sample::~XAudio2Sample()
{
    Unload();
}

uint8_t* XAudio2Sample::AllocAligned(uint size)
{
    auto* raw = static_cast<uint8_t*>(std::malloc(size_t(size) + 16));
    if (!raw)
        return nullptr;
    const uint offset = 16 - uint(reinterpret_cast<uintptr_t>(raw) & 15);
    raw[offset - 1] = uint8_t(offset);
    return raw + offset;
}

void XAudio2Sample::FreeAligned(uint8_t* block)
{
    if (block)
        std::free(block - block[-1]);
}

void XAudio2Sample::Unload()
{
    ClearFlags(FLAG_LOADED);
    if (m_pData) {
        if (m_pSystem)
            m_pSystem->LRURemove(this);
        FreeAligned(m_pData);
        m_pData = nullptr;
        m_iDataSize = 0;
    }
}

VFile* XAudio2Sample::OpenFile(SampleType* type)
{
    FileSystem* fs = GetFileSystem();
    const char* name = GetName().cstr();
    if (!fs || !name || !*name)
        return nullptr;
    static const struct {
        const char* extension;
        SampleType type;
    } kinds[] = {{"ogg", SAMPLE_OGG}, {"xma", SAMPLE_RIFF}, {"wav", SAMPLE_RIFF}};
    for (const auto& kind : kinds) {
        char path[kMaxFileName];
        const int n = std::snprintf(path, sizeof path, "%s.%s", name, kind.extension);
        if (n < 0 || n >= int(sizeof path))
            return nullptr; // the name does not fit with its extension
        if (VFile* file = fs->Open(path, FILEMODE_READ)) {
            m_eType = kind.type;
            if (type)
                *type = kind.type;
            return file;
        }
    }
    return nullptr;
}

bool XAudio2Sample::ReadWaveHeader(VFile* file, WaveDescription& wave)
{
    wave = WaveDescription();
    uint8_t head[8];
    if (!ReadExactly(file, head, 8) || std::memcmp(head, "RIFF", 4) != 0)
        return false;
    int64_t left = int64_t(LoadLE32(head + 4)) - 4;
    if (!ReadExactly(file, head, 4) || std::memcmp(head, "WAVE", 4) != 0)
        return false;
    while (left > 0) {
        if (!ReadExactly(file, head, 8))
            break;
        const uint size = LoadLE32(head + 4);
        left -= int64_t(size) + 8;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            // At most the record's size; the rest of a larger chunk is skipped.
            const uint take = size < sizeof(CommonFormat) ? size : uint(sizeof(CommonFormat));
            CommonFormat format;
            if (!ReadExactly(file, &format, int(take)))
                return false;
            wave.format = format;
            if (take < size && !Skip(file, size - take))
                return false;
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (size == 0)
                return false;
            wave.dataOffset = uint(file->GetPos());
            wave.dataSize = size;
            break;
        } else if (!Skip(file, size)) {
            break;
        }
    }
    if (wave.dataSize == 0)
        return false;
    CommonFormat& f = wave.format;
    // Fields that the decoder divides by must not be zero.
    if (f.channels == 0 || f.bitsPerSample == 0 || f.samplesPerSec == 0 || f.blockAlign == 0)
        return false;
    switch (f.formatTag) {
    case CommonFormat::TAG_PCM:
        // 8-bit (unsigned) and 16-bit (signed) samples, the widths the
        // mixer takes.
        f.extraSize = 18;
        return (f.bitsPerSample == 16 || f.bitsPerSample == 8) && f.blockAlign == f.bitsPerSample / 8 * f.channels;
    case CommonFormat::TAG_ADPCM:
        f.extraSize = 32;
        if (!IsAdpcmBlockSize(f.samplesPerBlock)) {
            LogSeamF(4, "ADPCM sample with wrong wSamplesPerBlock == %d", f.samplesPerBlock);
            return false;
        }
        return f.channels <= 2 && f.bitsPerSample == 4 && f.blockAlign >= 7u * f.channels &&
               f.samplesPerBlock <= (f.blockAlign - 7u * f.channels) * 2 / f.channels + 2;
    default:
        return false;
    }
}

bool XAudio2Sample::LoadRIFF(VFile* file)
{
    WaveDescription wave;
    if (!ReadWaveHeader(file, wave) || !file->Seek(int(wave.dataOffset), SEEK_FROM_START))
        return false;
    // Never more than the file holds, whatever the chunk claims.
    const int64_t available = int64_t(file->GetLength()) - wave.dataOffset;
    if (available <= 0 || int64_t(wave.dataSize) > available)
        return false;
    const CommonFormat* format = m_pSystem ? m_pSystem->InternFormat(wave.format) : nullptr;
    if (!format)
        return false;
    const uint samples = uint(uint64_t(wave.dataSize) * 8 / wave.format.bitsPerSample);
    const uint bytes = uint(uint64_t(samples) * wave.format.bitsPerSample / 8);
    uint8_t* data = AllocAligned(wave.dataSize);
    if (!data)
        return false;
    if (!ReadExactly(file, data, int(bytes))) {
        FreeAligned(data);
        return false;
    }
    Unload();
    m_pData = data;
    m_iDataSize = wave.dataSize;
    m_pFormat = format;
    uint frames = samples / wave.format.channels;
    if (wave.format.formatTag == CommonFormat::TAG_ADPCM)
        frames = wave.dataSize / wave.format.blockAlign * wave.format.samplesPerBlock;
    m_iNumSamples = frames;
    m_fTimeLength = float(frames) / float(wave.format.samplesPerSec);
    return true;
}

bool XAudio2Sample::LoadOGG(VFile* file)
{
    constexpr uint kRequest = 65536;
    OggDecoder decoder;
    if (!decoder.Open(file))
        return false;
    const uint channels = decoder.GetChannels();
    const uint rate = decoder.GetRate();
    if (channels > 2)
        return false; // only mono and stereo decode
    const CommonFormat* format = m_pSystem ? m_pSystem->InternFormat(CommonFormat::Pcm16(channels, rate)) : nullptr;
    if (!format)
        return false;
    // The first buffer from the declared bitrate; none declared: one request.
    const long bitrate = decoder.GetBitrateUpper() == 0 && decoder.GetBitrateLower() == 0
                             ? decoder.GetBitrateNominal() * 4 / 5
                             : std::max(decoder.GetBitrateNominal(), decoder.GetBitrateUpper());
    uint64_t estimate = kRequest;
    if (bitrate > 0) {
        estimate = (uint64_t(std::max(file->GetLength(), 0)) * 8 / uint64_t(bitrate) + 1) * channels * rate;
        estimate = std::min<uint64_t>((estimate + kRequest - 1) / kRequest * kRequest, MAX_OGG_SAMPLES);
    }
    // The decoded values gather in a block of the memory manager that grows
    // by one request at a time; a growth it refuses fails the load.
    struct PcmBlock {
        int16_t* values = nullptr;
        size_t size = 0;
        ~PcmBlock() { MemoryManager::Free(values); }
        bool Resize(size_t count)
        {
            if (!MemoryManager::SizeFits(uint64(count) * 2, "LoadOGG"))
                return false;
            auto* grown = static_cast<int16_t*>(MemoryManager::ReAlloc(values, uint(count * 2)));
            if (!grown)
                return false;
            values = grown;
            size = count;
            return true;
        }
    } pcm;
    if (!pcm.Resize(size_t(estimate)))
        return false;
    size_t used = 0;
    for (;;) {
        if (pcm.size - used < kRequest) {
            if (pcm.size + kRequest > MAX_OGG_SAMPLES || !pcm.Resize(pcm.size + kRequest))
                return false;
        }
        const uint got = decoder.Read(pcm.values + used, kRequest);
        used += got;
        if (got < kRequest)
            break;
    }
    if (decoder.HasFailed())
        return false;
    uint8_t* data = AllocAligned(uint(used * 2));
    if (!data)
        return false;
    std::memcpy(data, pcm.values, used * 2);
    Unload();
    m_pData = data;
    m_iDataSize = uint(used * 2);
    m_pFormat = format;
    m_iNumSamples = channels ? uint(used / channels) : 0;
    m_fTimeLength = float(m_iNumSamples) / float(rate);
    return true;
}

XSoundStreaming* XAudio2Sample::CreateStreaming()
{
    SampleType type = SAMPLE_NONE;
    VFile* file = OpenFile(&type);
    if (!file)
        return nullptr;
    if (type == SAMPLE_OGG)
        return new OggStreaming(m_pSystem, this, file);
    return new WaveStreaming(m_pSystem, this, file);
}

bool XAudio2Sample::LoadNow()
{
    SampleType type = SAMPLE_NONE;
    VFile* file = OpenFile(&type);
    if (!file)
        return false;
    const bool loaded = type == SAMPLE_OGG ? LoadOGG(file) : LoadRIFF(file);
    file->Close();
    return loaded;
}

void XAudio2Sample::QueueLoad()
{
    if (LoadNow()) {
        SetLoaded();
        if (m_pSystem)
            m_pSystem->LRUInsert(this);
    } else {
        CannotLoad();
    }
}

bool XAudio2Sample::InitBuffer(plat::AudioBuffer& buffer, uint flags, float position, uint loopBegin, uint loopEnd,
                               void* context) const
{
    buffer = plat::AudioBuffer();
    if (!m_pData || !m_iDataSize || !m_pFormat || !m_iNumSamples)
        return false;
    const uint frames = m_iNumSamples;
    loopBegin = std::min(loopBegin, frames);
    loopEnd = std::min(loopEnd, frames);
    uint begin = 0;
    if (position > 0.0f) {
        begin = uint(std::min(double(m_pFormat->samplesPerSec) * double(position), double(frames - 1)));
        if (m_pFormat->formatTag == CommonFormat::TAG_XMA2)
            begin &= ~127u;
    }
    const bool once = (flags & SFX_ONCE) != 0;
    if (!once && loopBegin && loopEnd && begin > loopBegin)
        begin = loopBegin;
    buffer.flags = plat::AUDIO_END_OF_STREAM;
    buffer.audioBytes = m_iDataSize;
    buffer.audioData = m_pData;
    buffer.playBegin = begin;
    buffer.playLength = 0;
    if (!once) {
        buffer.loopBegin = loopBegin < frames ? loopBegin : 0;
        buffer.loopLength = loopEnd > buffer.loopBegin ? loopEnd - buffer.loopBegin : 0;
        buffer.loopCount = plat::AUDIO_LOOP_INFINITE;
    }
    buffer.context = context;
    return true;
}

} // namespace qlr
