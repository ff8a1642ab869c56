#include "render/qlr_renddeviceresource.h"

#include "core/qlr_logseam.h"
#include "render/qlr_irenderer.h"

namespace qlr {

void DeviceResource::Swap(DeviceResource* other)
{
    if (!other || other == this)
        return;
    uint id = m_iID;
    m_iID = other->m_iID;
    other->m_iID = id;
    bool managed = m_bManaged;
    m_bManaged = other->m_bManaged;
    other->m_bManaged = managed;
}

void DeviceResource::BeforeReset()
{
    if (m_bManaged)
        return;
    Free();
    m_iID += 2;
}

uint DeviceResource::AfterReset()
{
    if (m_bManaged)
        return 0;
    if (HasType(TYPEID_SWAPCHAIN))
        LogSeamText(0, "SwapChain::AfterReset");
    return Allocate();
}

int DeviceResource::Release()
{
    int count = Unref();
    if (count != 0)
        return count;
    IRenderer* renderer = m_pDevice;
    if (renderer && !renderer->CheckThread()) {
        renderer->DelayRelease(this);
        return 0;
    }
    Free();
    if (renderer)
        renderer->RemoveResource(this);
    delete this;
    return 0;
}

} // namespace qlr
