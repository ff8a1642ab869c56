// Resource records and background load requests: every resource the
// resource manager tracks carries a ResourceRef; a LoadResource loads it on
// the "ResourceLoader" thread (DoLoad) and publishes it on the main thread
// (Apply).
#pragma once
#include <atomic>

#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "common/qlr_strings.h"
#include "core/qlr_item.h"

namespace qlr {

class ResourceManager;
class LoadResource;
class VObjectResource;

// What a resource record knows of its resource: owner, use, file, priority
// and the pending load.
class QLR_API ResourceRef {
public:
    // The frame every record measures its age against; the manager's Update
    // advances it.
    static std::atomic<int> m_iCurrentFrame;

    ResourceRef() = default;
    ResourceRef(const ResourceRef& other);
    ResourceRef& operator=(const ResourceRef& other);
    virtual ~ResourceRef();

    virtual void _Touch(uint value);
    virtual uint GetSize() { return 0; }
    virtual CStr GetName() const { return CStr(); }
    virtual uint Flush(uint) { return 0; }

    // Within the frame of the last touch only raises the touch value.
    void Touch(uint value);
    // Frames since the last touch, wrapping as an unsigned difference.
    uint GetAge() const;
    int GetLastTouchFrame() const { return m_iLastTouchFrame.load(); }
    uint GetTouchValue() const { return m_iTouchValue; }

    // Frees the stored handle (unless none) when another one comes.
    void SetFileHandle(int handle);
    int GetFileHandle() const { return m_iFileHandle; }
    ResourceManager* GetManager() const { return m_pManager; }
    void SetManager(ResourceManager* manager) { m_pManager = manager; }
    // The manager whose list of managed records holds this record, if any.
    // It need not be the owner: a background load outside the tables is
    // listed by the manager that queued it, which owns nothing. The
    // manager's AddManagedResource and RemoveManagedResource keep it.
    ResourceManager* GetManagedList() const { return m_pManagedList; }
    void SetManagedList(ResourceManager* manager) { m_pManagedList = manager; }
    bool IsLoading() const { return m_pLoading != nullptr; }
    LoadResource* GetPendingRequest() const { return m_pLoading; }
    void SetPendingRequest(LoadResource* request) { m_pLoading = request; }
    void FinishLoading(LoadResource*) { m_pLoading = nullptr; }
    int GetPriority() const { return m_iPriority; }
    void SetPriority(int priority) { m_iPriority = priority; }

protected:
    ResourceManager* m_pManager = nullptr;
    ResourceManager* m_pManagedList = nullptr;
    std::atomic<int> m_iLastTouchFrame{0};
    uint m_iTouchValue = 100;
    LoadResource* m_pLoading = nullptr;
    int m_iFileHandle = -1;
    int m_iPriority = 0;
};

// One background load. The manager links requests into its queues through
// their own links; the destructor of each kind clears its record's pending
// request.
class QLR_API LoadResource : public BaseItem {
public:
    QLR_SMALLBLOCK_OPERATORS
    static constexpr uint TYPE_ID = TYPEID_LOADRESOURCE;
    bool HasType(uint id) const override { return id == TYPE_ID; }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadResource"; }

    explicit LoadResource(ResourceRef* resource);
    ~LoadResource() override = default;

    virtual CStr GetName() = 0;
    // On the loader thread.
    virtual bool DoLoad() = 0;
    // On the main thread.
    virtual void Apply() = 0;
    virtual uint GetDataSize() = 0;

    ResourceRef* GetResource() const { return m_pResource; }
    uint GetOrdinalNumber() const { return m_iOrdinal; }
    int GetPriority() const { return m_iPriority; }
    // The load queue's key: older touch first, then higher priority, then
    // the smaller file ordinal.
    int64 GetSortValue(uint frame) const;

    LoadResource* m_pNext = nullptr;
    LoadResource* m_pPrevious = nullptr;
    uint m_iDataSize = 0;
    std::atomic<int> m_iTouchFrame{0};

protected:
    ResourceRef* m_pResource;
    int m_iPriority = 0;
    uint m_iOrdinal = 0;
};

class QLR_API LoadVObjectResource : public LoadResource {
public:
    static constexpr uint TYPE_ID = TYPEID_LOADVOBJECTRESOURCE;
    bool HasType(uint id) const override { return id == TYPE_ID || LoadResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "LoadVObjectResource"; }
    using LoadResource::LoadResource;
};

// The factory of one resource class, registered for one file extension.
class QLR_API ResourceLoader : public RefCountObject {
public:
    QLR_SMALLBLOCK_OPERATORS
    // A new, empty, unnamed resource.
    virtual VObjectResource* CreateResource() = 0;
};

// Creates empty objects of one resource class.
template <class T> class ResourceLoaderOf : public ResourceLoader {
public:
    VObjectResource* CreateResource() override { return new T(); }
};

} // namespace qlr
