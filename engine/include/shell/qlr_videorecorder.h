// Recording rendered frames into uncompressed AVI files. The recorder copies
// the source surface (normally the back buffer) into a system-memory surface
// each frame, converts it to 24-bit bottom-up rows, at full or half size, and
// appends it to the file. When a file is full the recording goes on in the
// next numbered file.
#pragma once
#include "common/qlr_memory.h"

namespace plat {
class AviWriter;
namespace gfx9 {
class Device;
class Surface;
} // namespace gfx9
using GraphicsDevice = gfx9::Device;
using Surface = gfx9::Surface;
} // namespace plat

namespace qlr {

class QLR_API VideoRecorder {
public:
    QLR_MEMORY_OPERATORS

    enum : uint {
        FLAG_HALFSIZE = 1, // record at half the surface's size
        FLAG_CONFIG = 2,   // ask for the compression options before recording
    };
    static constexpr float DEFAULT_FRAMERATE = 30.0f;
    static constexpr float MAX_FRAMERATE = 60.0f;
    static constexpr uint MAX_FILENAME = 255;

    explicit VideoRecorder(plat::GraphicsDevice* device);
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;
    ~VideoRecorder();

    // Starts recording `surface` (null: the device's back buffer) into the
    // file `fileName`. `codec` names the compression by its first four
    // characters ("xvid" when shorter); the files hold uncompressed frames
    // whatever it names. A frame rate below 1 (or not a number) records at 30
    // frames a second, one above 60 at 60. True when recording, also when it
    // was recording already.
    bool Open(plat::Surface* surface, const char* fileName, const char* codec, uint flags, float frameRate);
    // Appends the source's current picture. With a positive time (in
    // milliseconds) a frame that comes sooner than one frame time after the
    // last written one is skipped; with a time of 0 or less none is.
    void AppendFrame(double time);
    void Close();

    bool IsOpen() const { return m_pFile != nullptr; }
    float GetFrameRate() const { return m_fFrameRate; }
    uint GetWidth() const { return m_iWidth; }
    uint GetHeight() const { return m_iHeight; }
    int GetFrameCount() const { return m_iFrame; }
    uint GetFlags() const { return m_iFlags; }
    const char* GetCodec() const { return m_Codec; }
    const char* GetFileName() const { return m_FileName; }
    plat::GraphicsDevice* GetDevice() const { return m_pDevice; }

    // The file that follows `name` when a file is full: the number that ends
    // the name's stem goes up by one ("video007.avi" gives "video008.avi");
    // a stem without a number gains "001" ("clip.avi" gives "clip001.avi").
    // False when the result does not fit `size` characters with the zero.
    static bool NextFileName(const char* name, char* out, uint size);

    // Files stop taking frames at this size (the platform's default otherwise).
    void SetFileSizeLimit(uint64 bytes) { m_iFileSizeLimit = bytes; }

private:
    bool OpenFile();
    void CloseFile();
    bool ConvertFrame();

    plat::GraphicsDevice* m_pDevice;
    plat::AviWriter* m_pFile = nullptr;
    plat::Surface* m_pSource = nullptr;
    plat::Surface* m_pCopy = nullptr;
    uchar* m_pFrame = nullptr;
    uint64 m_iFileSizeLimit = 0;
    int m_iFrame = 0;
    double m_dLastFrameTime = 0.0;
    uint m_iWidth = 0;
    uint m_iHeight = 0;
    uint m_iFrameSize = 0;
    uint m_iFlags = 0;
    float m_fFrameRate = DEFAULT_FRAMERATE;
    char m_Codec[5] = {};
    char m_FileName[MAX_FILENAME + 1] = {};
};

} // namespace qlr
