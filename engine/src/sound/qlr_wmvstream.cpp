#include "sound/qlr_wmvstream.h"

#include <algorithm>
#include <cstring>

#include "common/qlr_endian.h"
#include "core/qlr_logseam.h"
#include "render/qlr_texture.h"
#include "sound/qlr_wmvaudiodatasource.h"

namespace qlr {

namespace {

constexpr uint kRiffHeader = 12;
constexpr uint kChunkHeader = 8;
constexpr uint kVideoHeader = 16;
constexpr uint kAudioHeader = 18;
constexpr uint kFramePrefix = 20;
constexpr uint kSoundPrefix = 8;
// Values of 100 nanoseconds in a millisecond.
constexpr unsigned long long kTicksPerMs = 10000;
// Audio chunks read at most per top-up, so a source that never fills (or
// a file of empty chunks) cannot hold Play.
constexpr uint kMaxAudioReads = 256;

unsigned long long ReadU64(const uchar* p)
{
    return static_cast<unsigned long long>(LoadLE32(p)) | static_cast<unsigned long long>(LoadLE32(p + 4)) << 32;
}

} // namespace

WMVStream::~WMVStream()
{
    Close();
}

void WMVStream::Close()
{
    m_bOpen = false;
    m_FileStream.SetFile(nullptr);
}

bool WMVStream::Open(VFile* file)
{
    Close();
    m_bVideo = m_bAudio = false;
    m_iWidth = m_iHeight = 0;
    m_iFrameTime = m_iPixelFormat = 0;
    m_AudioFormat = AudioFormat();
    m_FileStream.SetFile(file);
    uint length = 0;
    uchar head[kRiffHeader];
    if (!m_FileStream.Stat(length) || !m_FileStream.Seek(0, WMVFileStream::ORIGIN_SET, nullptr) ||
        m_FileStream.Read(head, kRiffHeader) != kRiffHeader || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "QVID", 4) != 0) {
        LogSeamF(4, "WMVStream::Open: not a video container");
        m_FileStream.SetFile(nullptr);
        return false;
    }
    const unsigned long long declared = 8ull + LoadLE32(head + 4);
    m_iDataEnd = static_cast<uint>(std::min<unsigned long long>(declared, length));
    // The headers, wherever they stand; a later one replaces an earlier one.
    uint at = kRiffHeader;
    while (at + kChunkHeader <= m_iDataEnd) {
        uchar chunk[kChunkHeader + kAudioHeader];
        if (!m_FileStream.Seek(at, WMVFileStream::ORIGIN_SET, nullptr) ||
            m_FileStream.Read(chunk, kChunkHeader) != kChunkHeader)
            break;
        const uint size = LoadLE32(chunk + 4);
        if (size > m_iDataEnd - at - kChunkHeader) {
            // A cut chunk ends the data.
            m_iDataEnd = at;
            break;
        }
        if (std::memcmp(chunk, "vidh", 4) == 0 && size >= kVideoHeader &&
            m_FileStream.Read(chunk + kChunkHeader, kVideoHeader) == kVideoHeader) {
            const uchar* p = chunk + kChunkHeader;
            m_iWidth = static_cast<int>(LoadLE32(p));
            m_iHeight = static_cast<int>(LoadLE32(p + 4));
            m_iFrameTime = LoadLE32(p + 8);
            const uint code = LoadLE32(p + 12);
            m_iPixelFormat = code == 1 || code == 2 || code == 4 || code == 5 ? code : 0;
            m_bVideo = true;
        } else if (std::memcmp(chunk, "audh", 4) == 0 && size >= kAudioHeader &&
                   m_FileStream.Read(chunk + kChunkHeader, kAudioHeader) == kAudioHeader) {
            const uchar* p = chunk + kChunkHeader;
            m_AudioFormat.formatTag = LoadLE16(p);
            m_AudioFormat.channels = LoadLE16(p + 2);
            m_AudioFormat.samplesPerSecond = LoadLE32(p + 4);
            m_AudioFormat.bytesPerSecond = LoadLE32(p + 8);
            m_AudioFormat.blockAlign = LoadLE16(p + 12);
            m_AudioFormat.bitsPerSample = LoadLE16(p + 14);
            m_AudioFormat.extraSize = LoadLE16(p + 16);
            m_bAudio = true;
        }
        at += kChunkHeader + size;
    }
    if (m_bVideo && (m_iWidth <= 0 || m_iHeight <= 0 || m_iWidth > MAX_SIDE || m_iHeight > MAX_SIDE)) {
        LogSeamF(4, "WMVStream::Open: picture size %d x %d out of range", m_iWidth, m_iHeight);
        m_FileStream.SetFile(nullptr);
        return false;
    }
    // Sound of no channels or of no rate is no sound.
    if (m_bAudio && (m_AudioFormat.channels == 0 || m_AudioFormat.samplesPerSecond == 0))
        m_bAudio = false;
    m_iVideoCursor = m_iAudioCursor = kRiffHeader;
    m_iCurrentTime = 0;
    m_bOpen = true;
    return true;
}

bool WMVStream::GetVideoInfo(VideoStreamInfo* info) const
{
    if (!m_bOpen || !m_bVideo || !info)
        return false;
    info->width = m_iWidth;
    info->height = m_iHeight;
    info->frameRate = m_iFrameTime ? 10000000u / m_iFrameTime : 0;
    info->pixelFormat = m_iPixelFormat;
    return true;
}

bool WMVStream::GetAudioInfo(AudioStreamInfo* info) const
{
    if (!m_bOpen || !m_bAudio || !info)
        return false;
    info->channels = m_AudioFormat.channels;
    info->sampleRate = m_AudioFormat.samplesPerSecond;
    info->bitsPerSample = m_AudioFormat.bitsPerSample;
    return true;
}

XAudioDataSource* WMVStream::CreateAudioDataSource()
{
    AudioStreamInfo info;
    if (!GetAudioInfo(&info))
        return new WMVAudioDataSource(0, 0, 0);
    return new WMVAudioDataSource(info.channels, info.sampleRate, info.bitsPerSample);
}

WMVStream::SampleResult WMVStream::NextSample(const char* id, uint& cursor, Sample& sample)
{
    const uint prefix = std::memcmp(id, "vfrm", 4) == 0 ? kFramePrefix : kSoundPrefix;
    while (cursor + kChunkHeader <= m_iDataEnd) {
        uchar head[kChunkHeader];
        if (!m_FileStream.Seek(cursor, WMVFileStream::ORIGIN_SET, nullptr) ||
            m_FileStream.Read(head, kChunkHeader) != kChunkHeader) {
            cursor = m_iDataEnd;
            return SAMPLE_FAILED;
        }
        const uint size = LoadLE32(head + 4);
        if (size > m_iDataEnd - cursor - kChunkHeader) {
            cursor = m_iDataEnd;
            return SAMPLE_END;
        }
        const uint next = cursor + kChunkHeader + size;
        if (std::memcmp(head, id, 4) != 0) {
            cursor = next;
            continue;
        }
        cursor = next;
        if (size < prefix)
            return SAMPLE_FAILED;
        m_Chunk.resize(size);
        if (m_FileStream.Read(m_Chunk.data(), size) != size)
            return SAMPLE_FAILED;
        sample.time = ReadU64(m_Chunk.data());
        sample.duration = prefix == kFramePrefix ? ReadU64(m_Chunk.data() + 8) : 0;
        sample.flags = prefix == kFramePrefix ? LoadLE32(m_Chunk.data() + 16) : 0;
        sample.data = m_Chunk.data() + prefix;
        sample.size = size - prefix;
        return SAMPLE_OK;
    }
    return SAMPLE_END;
}

void WMVStream::TopUpAudio(XAudioDataSource* audio)
{
    auto* source = dynamic_cast<WMVAudioDataSource*>(audio);
    if (!source)
        return;
    const uint target = uint(m_AudioFormat.channels) * m_AudioFormat.samplesPerSecond;
    for (uint reads = 0; reads < kMaxAudioReads && source->DataReady(target) < target; ++reads) {
        Sample sample;
        const SampleResult result = NextSample("auds", m_iAudioCursor, sample);
        if (result == SAMPLE_END)
            break;
        if (result == SAMPLE_FAILED) {
            LogSeamF(3, "WMV player returned %x", 0xC00D0BC6u);
            break;
        }
        // The ring counts 16-bit values whatever the header says.
        const uint count = sample.size / 2;
        std::vector<short> values(count);
        std::memcpy(values.data(), sample.data, size_t(count) * 2);
        source->WriteAudio(values.data(), count);
    }
}

void WMVStream::ConvertPlanes(const Sample& sample, Texture** textures) const
{
    const size_t width = size_t(m_iWidth), height = size_t(m_iHeight);
    const size_t chromaWidth = (width + 1) / 2;
    const size_t chromaHeight = m_iPixelFormat == 5 ? height : (height + 1) / 2;
    const size_t sides[3][2] = {{width, height}, {chromaWidth, chromaHeight}, {chromaWidth, chromaHeight}};
    // A short frame is skipped: it is never read past its end.
    if (sample.size < width * height + 2 * chromaWidth * chromaHeight)
        return;
    const uchar* plane = sample.data;
    for (int i = 0; i < 3; ++i) {
        const size_t w = sides[i][0], h = sides[i][1];
        Texture* texture = textures[i];
        LockedRect locked;
        if (texture && texture->Lock(0, nullptr, locked, nullptr, false)) {
            const size_t columns = std::min(w, size_t(texture->GetWidth()));
            const size_t rows = std::min(h, size_t(texture->GetHeight()));
            for (size_t y = 0; y < rows; ++y)
                std::memcpy(static_cast<uchar*>(locked.pBits) + y * uint(locked.Pitch), plane + y * w, columns);
            texture->Unlock(0);
        }
        plane += w * h;
    }
}

void WMVStream::ConvertFrame(const Sample& sample, Texture** textures) const
{
    if (!textures)
        return;
    if (m_iPixelFormat == 4 || m_iPixelFormat == 5) {
        ConvertPlanes(sample, textures);
        return;
    }
    Texture* texture = textures[0];
    if (m_iPixelFormat != 1 && m_iPixelFormat != 2)
        return;
    const uint bytes = m_iPixelFormat == 1 ? 3 : 4;
    const size_t rowBytes = size_t(m_iWidth) * bytes;
    // A short frame is skipped: it is never read past its end.
    if (sample.size < rowBytes * size_t(m_iHeight))
        return;
    LockedRect locked;
    if (!texture || !texture->Lock(0, nullptr, locked, nullptr, false))
        return;
    const int width = std::min(m_iWidth, static_cast<int>(texture->GetWidth()));
    const int height = std::min(m_iHeight, static_cast<int>(texture->GetHeight()));
    for (int y = 0; y < height; ++y) {
        const uchar* from = sample.data + size_t(m_iHeight - 1 - y) * rowBytes;
        auto* to = reinterpret_cast<uint*>(static_cast<uchar*>(locked.pBits) + size_t(y) * uint(locked.Pitch));
        for (int x = 0; x < width; ++x, from += bytes)
            to[x] = 0xFF000000u | uint(from[2]) << 16 | uint(from[1]) << 8 | uint(from[0]);
    }
    texture->Unlock(0);
}

VideoPlayResult WMVStream::Play(VFile*, Texture** textures, XAudioDataSource* audio, double time,
                                double& currentTime)
{
    if (!m_bOpen) {
        currentTime = m_iCurrentTime;
        return VIDEO_END;
    }
    if (m_bAudio && audio)
        TopUpAudio(audio);
    if (time < static_cast<double>(m_iCurrentTime)) {
        currentTime = m_iCurrentTime;
        return VIDEO_WAIT;
    }
    Sample sample;
    const SampleResult result = m_bVideo ? NextSample("vfrm", m_iVideoCursor, sample) : SAMPLE_END;
    if (result == SAMPLE_END)
        return VIDEO_END;
    if (result == SAMPLE_FAILED) {
        LogSeamF(3, "WMV player returned %x", 0xC00D0BC6u);
        currentTime = m_iCurrentTime;
        return VIDEO_FRAME;
    }
    if (sample.flags == FLAG_CLEANPOINT) {
        ConvertFrame(sample, textures);
        const unsigned long long end = (sample.time + sample.duration) / kTicksPerMs;
        m_iCurrentTime = static_cast<uint>(std::min<unsigned long long>(end, 0xFFFFFFFFull));
    }
    currentTime = m_iCurrentTime;
    return VIDEO_FRAME;
}

} // namespace qlr
