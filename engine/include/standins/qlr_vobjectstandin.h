// Stand-ins of the resource classes the resource manager's loaders create for
// "spr", until the sprite code provides them (tests that
// feed plain bytes to other extensions register the stand-in loader too). A
// stand-in keeps its file's bytes, loads them synchronously or through a
// background request, and reports their size. Every resource manager
// registers these loaders and the item factories of the instance stand-ins
// (StandInVSpriteInstance) in its Init,
// through the resource class registrar entered when the library loads.
#pragma once
#include <atomic>

#include "resources/qlr_vobjectresource.h"

namespace qlr {

class CInputStream;

// A stand-in resource: the bytes of its file.
class QLR_API StandInVObject : public VObjectResource {
public:
    StandInVObject(const char* typeName, uint typeId) : m_pTypeName(typeName), m_iTypeId(typeId) {}
    ~StandInVObject() override { StandInVObject::Unload(); }

    bool HasType(uint id) const override { return id == m_iTypeId || VObjectResource::HasType(id); }
    uint GetTypeID() const override { return m_iTypeId; }
    const char* GetTypeName() const override { return m_pTypeName; }

    bool Load(CInputStream* stream) override;
    LoadResource* CreateResourceLoader() override;
    void Unload() override;
    uint GetSize() override { return m_iSize; }

    // Exchanges loaded contents with another object of the same kind.
    void SwapContents(StandInVObject& other);
    const uchar* GetData() const { return m_pData; }
    // The thread that read the file last (0 before any load).
    uint GetLoadThread() const { return m_iLoadThread; }
    // How often the file was read.
    uint GetLoadCount() const { return m_iLoadCount; }
    // Background requests of this kind: on by default.
    static void SetBackgroundLoading(bool enabled) { s_bBackground.store(enabled); }

private:
    static std::atomic<bool> s_bBackground;
    const char* m_pTypeName;
    uint m_iTypeId;
    uchar* m_pData = nullptr;
    uint m_iSize = 0;
    uint m_iLoadThread = 0;
    uint m_iLoadCount = 0;
};

class ResourceManager;

// Registers the stand-in loader ("spr") and instance
// factories with a manager; entered once as a resource class registrar, so
// every manager's Init calls it.
QLR_API void RegisterStandInResourceClasses(ResourceManager& manager);

} // namespace qlr
