// The video stream over the engine's own video container, read through a
// WMVFileStream. The container is RIFF-like, every number little-endian:
//   "RIFF", u32 length of what follows, "QVID", then chunks, each a
//   four-character identifier, a u32 body length and the body (no padding):
//   "vidh" (16 bytes): i32 width, i32 height, u32 average frame time in
//          100-nanosecond units (0: none), u32 pixel format code (1 RGB24,
//          2 RGB32, 4 I420, 5 P422; other codes are reported as 0 and give
//          no picture);
//   "audh" (18 bytes, when the video has sound): u16 format tag, u16
//          channels, u32 samples per second, u32 bytes per second, u16
//          block align, u16 bits per sample, u16 extra size;
//   "vfrm": u64 time and u64 duration in 100-nanosecond units, u32 flags
//          (1: a clean point, the only frames shown), then the picture: in
//          RGB as bottom-up rows of blue, green, red (and an ignored fourth
//          byte in RGB32), width x 3 or width x 4 bytes a row; in I420 and
//          P422 as three planes of one byte a sample, each in top-down rows:
//          luminance (width x height), then the U and the V plane, each
//          (width + 1) / 2 wide and (height + 1) / 2 high (I420) or height
//          high (P422);
//   "auds": u64 time, then 16-bit PCM values, channels interleaved.
// Other chunks are skipped. Pictures and sound are read as two sequences
// in file order, each at its own pace.
#pragma once
#include <vector>

#include "sound/qlr_videoinputstream.h"
#include "sound/qlr_wmvfilestream.h"

namespace qlr {

class QLR_API WMVStream : public VideoInputStream {
public:
    QLR_MEMORY_OPERATORS

    static constexpr uint FLAG_CLEANPOINT = 1;
    // Pictures larger than this on either side are refused.
    static constexpr int MAX_SIDE = 8192;

    // The audio format of the header.
    struct AudioFormat {
        ushort formatTag = 0;
        ushort channels = 0;
        uint samplesPerSecond = 0;
        uint bytesPerSecond = 0;
        ushort blockAlign = 0;
        ushort bitsPerSample = 0;
        ushort extraSize = 0;
    };

    WMVStream() = default;
    ~WMVStream() override;
    WMVStream(const WMVStream&) = delete;
    WMVStream& operator=(const WMVStream&) = delete;

    // A new WMVAudioDataSource of two seconds of the sound's format (empty
    // without sound).
    XAudioDataSource* CreateAudioDataSource() override;
    bool GetAudioInfo(AudioStreamInfo* info) const override;
    bool GetVideoInfo(VideoStreamInfo* info) const override;
    using VideoInputStream::Play;
    VideoPlayResult Play(VFile* file, Texture** textures, XAudioDataSource* audio, double time,
                         double& currentTime) override;
    // Reads the header; false, with a message, for a file that is not such a
    // container or whose header is out of range. Starts the file over.
    bool Open(VFile* file) override;
    void Close() override;

    uint GetCurrentTime() const { return m_iCurrentTime; }

private:
    enum SampleResult { SAMPLE_OK, SAMPLE_END, SAMPLE_FAILED };
    struct Sample {
        unsigned long long time = 0, duration = 0;
        uint flags = 0;
        const uchar* data = nullptr;
        uint size = 0;
    };
    // The next chunk of that identifier from the cursor on.
    SampleResult NextSample(const char* id, uint& cursor, Sample& sample);
    void TopUpAudio(XAudioDataSource* audio);
    // The picture into the first texture (RGB) or into the Y, U and V
    // planes of the three.
    void ConvertFrame(const Sample& sample, Texture** textures) const;
    void ConvertPlanes(const Sample& sample, Texture** textures) const;

    WMVFileStream m_FileStream;
    bool m_bOpen = false;
    uint m_iCurrentTime = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    uint m_iFrameTime = 0;
    uint m_iPixelFormat = 0;
    bool m_bVideo = false;
    bool m_bAudio = false;
    AudioFormat m_AudioFormat;
    uint m_iDataEnd = 0;
    uint m_iVideoCursor = 0;
    uint m_iAudioCursor = 0;
    std::vector<uchar> m_Chunk;
};

} // namespace qlr
