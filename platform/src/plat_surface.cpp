#include "plat_surface.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace plat {

Surface* Surface::Create(uint32_t width, uint32_t height, uint32_t format)
{
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return nullptr;
    Surface* surface = new (std::nothrow) Surface;
    if (!surface)
        return nullptr;
    surface->m_pPixels = static_cast<uint8_t*>(std::calloc(size_t(width) * height, 4));
    if (!surface->m_pPixels) {
        delete surface;
        return nullptr;
    }
    surface->m_iWidth = width;
    surface->m_iHeight = height;
    surface->m_iFormat = format;
    return surface;
}

Surface::~Surface()
{
    std::free(m_pPixels);
}

void Surface::Release()
{
    if (--m_iRefs == 0)
        delete this;
}

uint8_t* Surface::Lock()
{
    if (m_bLocked)
        return nullptr;
    m_bLocked = true;
    return m_pPixels;
}

void Surface::Unlock()
{
    m_bLocked = false;
}

GraphicsDevice* GraphicsDevice::CreateHeadless(uint32_t width, uint32_t height)
{
    GraphicsDevice* device = new (std::nothrow) GraphicsDevice;
    if (!device)
        return nullptr;
    device->m_pBackBuffer = Surface::Create(width, height, FMT_X8R8G8B8);
    if (!device->m_pBackBuffer) {
        delete device;
        return nullptr;
    }
    return device;
}

GraphicsDevice::~GraphicsDevice()
{
    if (m_pBackBuffer)
        m_pBackBuffer->Release();
}

Surface* GraphicsDevice::GetBackBuffer()
{
    m_pBackBuffer->AddRef();
    return m_pBackBuffer;
}

Surface* GraphicsDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format)
{
    return Surface::Create(width, height, format);
}

bool GraphicsDevice::GetRenderTargetData(Surface* source, Surface* target)
{
    if (m_iFailCopies > 0) {
        --m_iFailCopies;
        return false;
    }
    if (!source || !target || source->GetWidth() != target->GetWidth() ||
        source->GetHeight() != target->GetHeight() || source->GetFormat() != target->GetFormat() ||
        source->IsLocked() || target->IsLocked())
        return false;
    uint8_t* from = source->Lock();
    uint8_t* to = target->Lock();
    std::memcpy(to, from, size_t(source->GetPitch()) * source->GetHeight());
    target->Unlock();
    source->Unlock();
    return true;
}

} // namespace plat
