// The base of every object that owns a device object (buffers, queries,
// swap chains, render targets, and later textures and shaders): one
// reference count, one generation ID, one place in the renderer's resource
// list, and the protocol of a device reset. Resources of the default pool
// (managed false) free their device object before a reset and allocate it
// again afterwards, which raises their ID by 2; managed ones keep theirs.
#pragma once
#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "core/qlr_item.h"

namespace qlr {

class IRenderer;

// Type ids of the resource classes.
enum DeviceResourceTypeId : uint {
    TYPEID_DEVICERESOURCE = 1,
    TYPEID_RENDERBUFFER = 2,
    TYPEID_VERTEXBUFFER = 3,
    TYPEID_INDEXBUFFER = 4,
    TYPEID_TEXTURE = 5,
    TYPEID_RENDERTARGET = 6,
    TYPEID_RENDERSHADER = 7,
    TYPEID_VERTEXSHADER = 8,
    TYPEID_PIXELSHADER = 9,
    TYPEID_SWAPCHAIN = 10,
    TYPEID_RENDERQUERY = 11,
};

class QLR_API DeviceResource : public BaseItem, public RefCountObject {
public:
    QLR_SMALLBLOCK_OPERATORS
    static constexpr uint TYPE_ID = TYPEID_DEVICERESOURCE;

    explicit DeviceResource(IRenderer* device) : m_pDevice(device) {}
    DeviceResource(const DeviceResource&) = delete;
    DeviceResource& operator=(const DeviceResource&) = delete;
    ~DeviceResource() override = default;

    bool HasType(uint id) const override { return id == TYPE_ID; }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "DeviceResource"; }

    // Exchanges ID and managed flag (derived classes also exchange their
    // device objects).
    virtual void Swap(DeviceResource* other);
    // Not managed: frees the device object and adds 2 to the ID.
    virtual void BeforeReset();
    // Not managed: allocates the device object again; 0 or the failure.
    virtual uint AfterReset();
    virtual uint Allocate() { return 0; }
    virtual void Free() {}
    virtual uint GetMemorySize() = 0;
    // Null for a resource without a name.
    virtual const char* GetName() { return nullptr; }

    // Drops a reference. The last one frees and destroys the resource, or,
    // while another thread owns the renderer's device, queues it for the
    // next scene start. Answers the references left (0 when gone or queued).
    int Release() override;

    IRenderer* GetDevice() const { return m_pDevice; }
    uint GetID() const { return m_iID; }
    void IncrementID() { ++m_iID; }
    bool IsManaged() const { return m_bManaged; }

    static DeviceResource* Cast(BaseItem* item) { return static_cast<DeviceResource*>(item); }
    static DeviceResource* SafeCast(BaseItem* item)
    {
        return item && item->HasType(TYPE_ID) ? static_cast<DeviceResource*>(item) : nullptr;
    }

protected:
    void SetManaged(bool managed) { m_bManaged = managed; }

private:
    friend class IRenderer;
    DeviceResource* m_pNext = nullptr; // the renderer's resource list
    IRenderer* m_pDevice;
    uint m_iID = 1;
    bool m_bManaged = true;
};

// Releases a held resource and clears the pointer.
template <class T> void SafeReleaseDeviceResource(T*& resource)
{
    if (resource) {
        static_cast<DeviceResource*>(resource)->Release();
        resource = nullptr;
    }
}

} // namespace qlr
