// Device queries (event 8, occlusion 9) as device resources of the default
// pool.
#pragma once
#include "render/qlr_renddeviceresource.h"

namespace plat::gfx9 {
class Query;
}

namespace qlr {

enum RenderQueryType : uint {
    RENDERQUERY_EVENT = 8,
    RENDERQUERY_OCCLUSION = 9,
};

class QLR_API RenderQuery : public DeviceResource {
public:
    static constexpr uint TYPE_ID = TYPEID_RENDERQUERY;
    // Issue commands.
    static constexpr uint ISSUE_END = 1;
    static constexpr uint ISSUE_BEGIN = 2;
    // GetData flag: flush the device's command buffer.
    static constexpr uint GETDATA_FLUSH = 1;

    RenderQuery(IRenderer* device, uint type);
    ~RenderQuery() override;

    bool HasType(uint id) const override { return id == TYPE_ID || DeviceResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "RenderQuery"; }

    // Makes the device query; 3 when the device refuses it.
    uint Allocate() override;
    // Flushes once, then releases the device query.
    void Free() override;
    uint GetMemorySize() override { return 0; }

    // Begin (2) or end (1); end marks the query issued.
    void Issue(uint command);
    // 0 with the data, 3 when not ready, failed or without a device query.
    uint GetData(void* data, uint size, uint flags);
    bool IsIssued() const { return m_bIssued; }
    uint GetType() const { return m_iType; }
    plat::gfx9::Query* GetD3DQuery() const { return m_pQuery; }

private:
    plat::gfx9::Query* m_pQuery = nullptr;
    uint m_iType;
    bool m_bIssued = false;
};

} // namespace qlr
