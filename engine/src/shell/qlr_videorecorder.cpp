#include "shell/qlr_videorecorder.h"

#include "plat_avi.h"
#include "plat_surface.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace qlr {

namespace {
const char STREAM_NAME[] = "Quellar engine video";
}

VideoRecorder::VideoRecorder(plat::GraphicsDevice* device) : m_pDevice(device)
{
    std::memcpy(m_Codec, "xvid", 5);
}

VideoRecorder::~VideoRecorder()
{
    Close();
}

bool VideoRecorder::Open(plat::Surface* surface, const char* fileName, const char* codec, uint flags,
                         float frameRate)
{
    if (IsOpen())
        return true;
    if (!fileName || !*fileName || std::strlen(fileName) > MAX_FILENAME)
        return false;

    // A rate below one frame a second leaves no stream rate and no frame time.
    if (!(frameRate >= 1.0f))
        frameRate = DEFAULT_FRAMERATE;
    else if (frameRate > MAX_FRAMERATE)
        frameRate = MAX_FRAMERATE;
    m_iFlags = flags;
    m_fFrameRate = frameRate;
    std::strcpy(m_FileName, fileName);
    if (codec && std::strlen(codec) > 3) {
        std::memcpy(m_Codec, codec, 4);
        m_Codec[4] = 0;
    } else {
        std::memcpy(m_Codec, "xvid", 5);
    }

    if (surface) {
        surface->AddRef();
        m_pSource = surface;
    } else if (m_pDevice) {
        m_pDevice->GetBackBuffer(0, 0, plat::gfx9::BACKBUFFER_TYPE_MONO, &m_pSource);
    }
    if (!m_pSource) {
        Close();
        return false;
    }
    uint width = m_pSource->GetWidth();
    uint height = m_pSource->GetHeight();
    if (m_pDevice)
        m_pDevice->CreateOffscreenPlainSurface(width, height, m_pSource->GetFormat(), plat::gfx9::POOL_SYSTEMMEM,
                                               &m_pCopy, nullptr);
    if (!m_pCopy) {
        Close();
        return false;
    }
    if (m_iFlags & FLAG_HALFSIZE) {
        width /= 2;
        height /= 2;
    }
    m_iWidth = width & ~15u;
    m_iHeight = height & ~15u;
    m_iFrameSize = m_iWidth * m_iHeight * 3;
    if (!m_iFrameSize) {
        Close();
        return false;
    }
    m_pFrame = static_cast<uchar*>(MemoryManager::Alloc(m_iFrameSize));
    if (!m_pFrame || !OpenFile()) {
        Close();
        return false;
    }
    // There is no codec dialog here: FLAG_CONFIG records with the options
    // as given.
    m_iFrame = 0;
    m_dLastFrameTime = 0.0;
    return true;
}

bool VideoRecorder::OpenFile()
{
    m_pFile = new (std::nothrow) plat::AviWriter;
    if (!m_pFile)
        return false;
    if (m_iFileSizeLimit)
        m_pFile->SetSizeLimit(m_iFileSizeLimit);
    if (!m_pFile->Open(m_FileName, m_iWidth, m_iHeight, uint(m_fFrameRate), STREAM_NAME)) {
        delete m_pFile;
        m_pFile = nullptr;
        return false;
    }
    return true;
}

void VideoRecorder::CloseFile()
{
    if (m_pFile) {
        m_pFile->Close();
        delete m_pFile;
        m_pFile = nullptr;
    }
}

void VideoRecorder::Close()
{
    CloseFile();
    if (m_pSource) {
        m_pSource->Release();
        m_pSource = nullptr;
    }
    if (m_pCopy) {
        m_pCopy->Release();
        m_pCopy = nullptr;
    }
    if (m_pFrame) {
        MemoryManager::Free(m_pFrame);
        m_pFrame = nullptr;
    }
}

bool VideoRecorder::ConvertFrame()
{
    if (m_pDevice->GetRenderTargetData(m_pSource, m_pCopy) != plat::gfx9::OK)
        return false;
    plat::gfx9::LockedRect locked;
    if (m_pCopy->LockRect(&locked, nullptr, plat::gfx9::LOCK_READONLY) != plat::gfx9::OK)
        return false;
    const uchar* pixels = static_cast<const uchar*>(locked.bits);
    const uint pitch = uint(locked.pitch);
    uchar* out = m_pFrame;
    // Bitmap rows go from the bottom up; each source pixel is B, G, R, X.
    for (uint row = m_iHeight; row-- > 0;) {
        if (m_iFlags & FLAG_HALFSIZE) {
            const uchar* a = pixels + size_t(2 * row) * pitch;
            const uchar* b = a + pitch;
            for (uint x = 0; x < m_iWidth; ++x, a += 8, b += 8)
                for (int c = 0; c < 3; ++c)
                    *out++ = uchar((a[c] + a[c + 4] + b[c] + b[c + 4]) / 4);
        } else {
            const uchar* p = pixels + size_t(row) * pitch;
            for (uint x = 0; x < m_iWidth; ++x, p += 4) {
                *out++ = p[0];
                *out++ = p[1];
                *out++ = p[2];
            }
        }
    }
    m_pCopy->UnlockRect();
    return true;
}

void VideoRecorder::AppendFrame(double time)
{
    if (!IsOpen())
        return;
    if (time > 0.0) {
        if (m_iFrame > 0 && time - m_dLastFrameTime < 1000.0 / m_fFrameRate)
            return;
        m_dLastFrameTime = time;
    }
    if (!ConvertFrame())
        return;
    if (!m_pFile->WriteFrame(m_pFrame, m_iFrameSize)) {
        // The file is full or broken: go on in the next file, starting with
        // this frame.
        CloseFile();
        char next[MAX_FILENAME + 1];
        if (!NextFileName(m_FileName, next, sizeof(next))) {
            Close();
            return;
        }
        std::strcpy(m_FileName, next);
        if (!OpenFile() || !m_pFile->WriteFrame(m_pFrame, m_iFrameSize)) {
            Close();
            return;
        }
    }
    ++m_iFrame;
}

bool VideoRecorder::NextFileName(const char* name, char* out, uint size)
{
    if (!name || !out || !size)
        return false;
    size_t length = std::strlen(name);
    // The stem ends at the extension's dot (a dot inside a folder name does
    // not count).
    size_t stemEnd = length;
    for (size_t i = length; i-- > 0;) {
        if (name[i] == '.') {
            stemEnd = i;
            break;
        }
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':')
            break;
    }
    size_t digits = stemEnd;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9' && stemEnd - digits < 9)
        --digits;
    unsigned long number = 1;
    int width = 3;
    if (digits < stemEnd) {
        number = 0;
        for (size_t i = digits; i < stemEnd; ++i)
            number = number * 10 + uint(name[i] - '0');
        ++number;
        width = int(stemEnd - digits);
    }
    int written = std::snprintf(out, size, "%.*s%0*lu%s", int(digits), name, width, number, name + stemEnd);
    return written >= 0 && uint(written) < size;
}

} // namespace qlr
