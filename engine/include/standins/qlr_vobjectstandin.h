// The visual-object resource base and stand-ins of the resource classes the
// resource manager's loaders create for "xob", "anm", "ptc" and "spr", until
// the model and particle subsystems provide them. A stand-in keeps its
// file's bytes, loads them synchronously or through a background request,
// and reports their size.
#pragma once
#include "common/qlr_memorybuffer.h"
#include "resources/qlr_resource.h"

namespace qlr {

class CInputStream;

class QLR_API VObjectResource : public Item, public ResourceRef {
    QLR_TYPE_INFO(VObjectResource, Item, TYPEID_VOBJECTRESOURCE)
public:
    VObjectResource() = default;
    ~VObjectResource() override = default;

    // Keeps, as the short name, what follows the last '/'.
    void SetName(const char* name) override;
    CStr GetName() const override { return Item::GetName(); }
    CStr GetShortName() const;

    virtual bool Load(CInputStream*) { return true; }
    // A background request for this object, or null for none.
    virtual LoadResource* CreateResourceLoader() { return nullptr; }
    virtual void Unload() {}
    void Destroy()
    {
        Unload();
        delete this;
    }

    // The last reference destroys the object when asked to, when it has no
    // name or manager, or when its flag says so; otherwise its manager keeps
    // it in the cache.
    int Release() override { return Release(false); }
    int Release(bool destroy);

    bool m_bDestroyOnRelease = false;

private:
    uint m_iShortName = 0; // offset of the short name in the name
};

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

// Creates stand-ins of one kind.
class QLR_API StandInVObjectLoader : public ResourceLoader {
public:
    StandInVObjectLoader(const char* typeName, uint typeId) : m_pTypeName(typeName), m_iTypeId(typeId) {}
    VObjectResource* CreateResource() override { return new StandInVObject(m_pTypeName, m_iTypeId); }

private:
    const char* m_pTypeName;
    uint m_iTypeId;
};

// The lowest model level of detail loaded (0-2), from "modeldetail".
struct QLR_API VObject {
    static uint m_iMinLoadedLOD;
};

} // namespace qlr
