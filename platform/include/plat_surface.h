// Graphics surfaces and a headless graphics device: the part of a graphics
// device that video recording and screenshots use (a back buffer, plain
// surfaces in system memory, copying a render target into one). Until a real
// device exists, the back buffer is memory that the program (or a test) fills.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// Surface formats, numbered like the graphics API the engine was written for.
enum SurfaceFormat : uint32_t {
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
};

// A 32-bit-per-pixel surface (bytes B, G, R, A/X per pixel), reference counted.
class Surface {
public:
    // Null when the size is zero or memory is refused.
    static Surface* Create(uint32_t width, uint32_t height, uint32_t format);

    void AddRef() { ++m_iRefs; }
    void Release();

    uint32_t GetWidth() const { return m_iWidth; }
    uint32_t GetHeight() const { return m_iHeight; }
    uint32_t GetFormat() const { return m_iFormat; }
    uint32_t GetPitch() const { return m_iWidth * 4; }

    // The pixels, row by row from the top; null while locked already.
    uint8_t* Lock();
    void Unlock();
    bool IsLocked() const { return m_bLocked; }

private:
    Surface() = default;
    ~Surface();

    uint8_t* m_pPixels = nullptr;
    uint32_t m_iWidth = 0;
    uint32_t m_iHeight = 0;
    uint32_t m_iFormat = 0;
    int m_iRefs = 1;
    bool m_bLocked = false;
};

class GraphicsDevice {
public:
    // A device without a display whose back buffer has the given size.
    static GraphicsDevice* CreateHeadless(uint32_t width, uint32_t height);
    ~GraphicsDevice();

    // The back buffer with one reference added for the caller.
    Surface* GetBackBuffer();
    Surface* CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format);
    // Copies a render target into a system-memory surface of the same size
    // and format.
    bool GetRenderTargetData(Surface* source, Surface* target);

    // Fault injection for tests: the next `count` copies fail.
    void FailNextCopies(int count) { m_iFailCopies = count; }

private:
    GraphicsDevice() = default;
    Surface* m_pBackBuffer = nullptr;
    int m_iFailCopies = 0;
};

} // namespace plat
