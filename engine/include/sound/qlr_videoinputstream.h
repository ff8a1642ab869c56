// A video that plays into textures: the picture and sound formats it
// reports, and Play, which the video widget calls every frame with its play
// time and which decodes a picture when one is due. WMVStream is the one
// implementation.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

class Texture;
class VFile;
class XAudioDataSource;

// The picture: its size, frames per second and pixel format code (1 RGB24,
// 2 RGB32, 4 I420, 5 P422, 0 any other).
struct VideoStreamInfo {
    int width = 0;
    int height = 0;
    uint frameRate = 0;
    uint pixelFormat = 0;
};

struct AudioStreamInfo {
    uint channels = 0;
    uint sampleRate = 0;
    uint bitsPerSample = 0;
};

enum VideoPlayResult : int {
    // A picture was taken (or reading it failed).
    VIDEO_FRAME = 1,
    // The next picture is not due yet.
    VIDEO_WAIT = 2,
    // The video has no more pictures.
    VIDEO_END = 3,
};

class QLR_API VideoInputStream {
public:
    QLR_MEMORY_OPERATORS

    VideoInputStream() = default;
    VideoInputStream(const VideoInputStream&) {}
    VideoInputStream& operator=(const VideoInputStream&) { return *this; }

    // A new audio source that Play fills; null without one.
    virtual XAudioDataSource* CreateAudioDataSource() { return nullptr; }
    virtual bool GetAudioInfo(AudioStreamInfo* info) const = 0;
    virtual bool GetVideoInfo(VideoStreamInfo* info) const = 0;
    virtual void Play() {}
    // Decodes the next picture when it is due at time (milliseconds) into
    // textures, a set of three: a packed picture goes into textures[0], a
    // planar one into its Y, U and V planes in that order (a null entry is
    // skipped). currentTime receives the stream's time.
    virtual VideoPlayResult Play(VFile* file, Texture** textures, XAudioDataSource* audio, double time,
                                 double& currentTime) = 0;
    virtual bool Open(VFile* file) = 0;
    virtual void Close() {}
    virtual void Stop() {}
    virtual ~VideoInputStream() = default;
};

} // namespace qlr
