// The resource manager: shared, file-backed visual objects and textures by
// name, a cache of unreferenced objects, release under memory pressure, and
// the "ResourceLoader" thread whose finished requests the main thread
// applies within a per-frame time budget.
#pragma once
#include <atomic>

#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_memory.h"
#include "common/qlr_refcount.h"
#include "core/qlr_services.h"
#include "core/qlr_thread.h"
#include "files/qlr_imageloader.h"
#include "resources/qlr_resource.h"
#include "resources/qlr_resourceloaderthread.h"
#include "resources/qlr_texturecache.h"

namespace qlr {

class RendererService;
class VObjectResource;
class IResourceManager;

struct ResourceInfo {
    uint loadedBytes;
    uint loadQueue;
    uint loadedQueue;
    uint objects;
    uint cached;
    uint textures;
};

// GetVObject flags.
enum : uint { VOBJ_ASYNC = 1, VOBJ_QUIET = 2 };

class QLR_API ResourceManager : public ResourceManagerService, public FlushableObject {
    QLR_TYPE_INFO(ResourceManager, ResourceManagerService, MODULE_RESOURCEMANAGER)
public:
    void SetCurrent() override;

    // The image readers of the manager (never null).
    virtual ImageLoader* GetImageLoader() = 0;
    // Enters the loader of an object file extension, taking the caller's
    // reference; a null loader or a taken extension leaves it the caller's.
    virtual void RegisterResourceLoader(CStr extension, ResourceLoader* loader) = 0;
    // Leaves the loader's entry and releases its reference (nothing for a
    // loader not entered).
    virtual void UnregisterResourceLoader(ResourceLoader* loader) = 0;
    // Both setters answer the previous value.
    virtual uint SetTextureDetail(uint detail) = 0;
    virtual uint GetTextureDetail() = 0;
    // Whether textures still loading count in GetNumLoadingResources.
    virtual bool WaitForTextures(bool wait) = 0;

    // ---- Textures: the texture cache's answers (resources/qlr_texturecache.h);
    // a manager made without a renderer has none and answers null or false.
    // The textures are the renderer's (Texture::From, render/qlr_texture.h).
    virtual bool AddTexture(TextureService* texture) = 0;
    virtual bool RemoveTexture(TextureService* texture) = 0;
    virtual TextureService* LoadAnyTexture(CStr name, uint flags, TextureUsage usage, int priority) = 0;
    virtual TextureService* CreateTextureFromFile(CStr name, uint flags, TextureUsage usage, int priority) = 0;
    virtual bool ReloadTexture(TextureService* texture) = 0;
    // The texture of that name with one more reference, or null.
    virtual TextureService* GetTexture(CStr name) = 0;
    virtual TextureService* CreatePlaceholderTexture(const char* name, uint flags, TextureUsage usage) = 0;

    // ---- Objects
    // The objects in use (not those in the cache).
    virtual const Array<VObjectResource*>& GetObjects() = 0;
    // The object a script's handle names (its serial, see HandleSerial)
    // when the manager holds it, in use or in its cache; null for any other
    // value: a handle of an object that went, or a made-up one, names
    // nothing, even when a new object lies where the old one was.
    virtual VObjectResource* FindHeldVObject(const void* handle);
    virtual uint GetNumObjects() = 0;
    // The object of a file name (lower-cased), with one more reference for
    // the caller: the one in use or cached, else a new one made by the
    // loader of its extension and read at once, or with VOBJ_ASYNC queued
    // for the loader thread (IsLoading until applied). Null, logged as
    // "Failed to open object" or "Unknown object type" unless VOBJ_QUIET,
    // for a name without extension, a name the file system refuses from
    // data or cannot open, an extension without loader, or a read that
    // fails (the new object destroyed).
    virtual VObjectResource* GetVObject(CStr name, uint flags) = 0;
    // Enters an object made elsewhere among those in use (its name into
    // the map when it has one); false when it is entered already or the
    // list cannot grow.
    virtual bool AddVObject(VObjectResource* object) = 0;
    // Takes an object out of the lists (in use or cached) and from the
    // manager; the object stays the caller's.
    virtual void RemoveVObject(VObjectResource* object) = 0;
    // Moves an object whose last reference went into the cache, where
    // GetVObject finds it again and FlushCache or memory pressure destroy
    // it.
    virtual void DisposeVObject(VObjectResource* object) = 0;
    // Destroys the cached objects nobody references and the unreferenced
    // textures; answers the bytes freed.
    virtual uint FlushCache() = 0;
    // The records FreeManagedMemory may release besides the objects.
    virtual void AddManagedResource(ResourceRef* record) = 0;
    virtual void RemoveManagedResource(ResourceRef* record) = 0;
    // Releases unreferenced cached and idle objects and managed records,
    // lowest priority and oldest first, until at least bytes are freed or
    // none is left; answers the bytes freed (may be fewer).
    virtual uint FreeManagedMemory(uint bytes) = 0;

    // ---- Background loading
    // Queues a request for the loader thread, which owns it from then on.
    virtual void AddLoadResource(LoadResource* request) = 0;
    // Drops the record's request when it waits in a queue; one the loader
    // thread is reading finishes and is applied.
    virtual void CancelLoading(ResourceRef* record) = 0;
    // Objects still loading, and textures too while WaitForTextures is set.
    virtual uint GetNumLoadingResources() = 0;
    virtual uint GetNumRecentLoadingTextures() = 0;
    virtual uint GetNumLoadingObjects() = 0;
    // Holds the queue of finished requests still: none is applied or
    // cancelled meanwhile.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Counted: the loader thread reads nothing while any disable is open.
    virtual void DisableLoad() = 0;
    virtual void EnableLoad() = 0;
    // Counts of the queues, objects, cache and textures, each read under
    // its own lock.
    virtual void GetInfo(ResourceInfo& info) = 0;

    // The manager's frame counter.
    virtual int GetFrame() const = 0;
    // With every load applied (a headless run that must repeat itself), an
    // object asked for in the background is read at once, as a cached one
    // is found at once, and each Update waits until the loader thread has
    // read every request it still holds and applies them all, whatever the
    // budget: what the game asks for is there in the same frame whether it
    // was read before or not, however busy the machine. Off by default.
    virtual void SetApplyEveryLoad(bool on) = 0;

    // Lower-case copy into buffer (256 characters); answers the extension
    // after the last '.', or null when there is none.
    static CStr FixName(CStr name, char* buffer);
    // The first image file the name has with ".dds" or ".tga"; out empty and
    // false when there is none.
    static bool GetPhysicalTextureName(CStr name, char* out);
};

QLR_API extern ResourceManager* g_pResources;

// The resource classes of the subsystems above this layer (models,
// animations, particle effects, sprites and their instances) reach the
// manager through registrars: each subsystem enters one function once, and
// every manager's Init calls them all, in the order entered, after
// registering its own loaders. False when the function was entered before or
// the table (16 entries) is full.
using ResourceClassRegistrar = void (*)(ResourceManager& manager);
QLR_API bool AddResourceClassRegistrar(ResourceClassRegistrar registrar);

class QLR_API IResourceManager : public ResourceManager, public MemoryReclaimer {
public:
    // With a renderer: the placeholder textures and a semaphore of 65536.
    explicit IResourceManager(RendererService* renderer);
    IResourceManager();
    ~IResourceManager() override;
    IResourceManager(const IResourceManager&) = delete;
    IResourceManager& operator=(const IResourceManager&) = delete;

    void OnInsert(SettingsElement* settings) override;
    bool OnChangeSettings(SettingsElement* settings) override;
    void Update(uint64 start, uint budget) override;
    void Flush(uint level) override;

    ImageLoader* GetImageLoader() override { return m_pImageLoader; }
    void RegisterResourceLoader(CStr extension, ResourceLoader* loader) override;
    void UnregisterResourceLoader(ResourceLoader* loader) override;
    // The loader registered for the extension, or null.
    ResourceLoader* FindResourceLoader(CStr extension);
    uint SetTextureDetail(uint detail) override;
    uint GetTextureDetail() override { return m_iTextureDetail; }
    bool WaitForTextures(bool wait) override;
    // Without a renderer there is no texture cache: the texture calls answer
    // null or false.
    bool AddTexture(TextureService* texture) override { return m_pTextureCache && m_pTextureCache->Add(texture); }
    bool RemoveTexture(TextureService* texture) override
    {
        return m_pTextureCache && m_pTextureCache->Remove(texture);
    }
    TextureService* LoadAnyTexture(CStr name, uint flags, TextureUsage usage, int priority) override
    {
        return m_pTextureCache ? m_pTextureCache->LoadAny(name, flags, usage, priority) : nullptr;
    }
    TextureService* CreateTextureFromFile(CStr name, uint flags, TextureUsage usage, int priority) override
    {
        return m_pTextureCache ? m_pTextureCache->CreateFromFile(name, flags, usage, priority) : nullptr;
    }
    bool ReloadTexture(TextureService* texture) override
    {
        return m_pTextureCache && m_pTextureCache->Reload(texture);
    }
    TextureService* GetTexture(CStr name) override { return m_pTextureCache ? m_pTextureCache->Get(name) : nullptr; }
    TextureService* CreatePlaceholderTexture(const char* name, uint flags, TextureUsage usage) override
    {
        return m_pTextureCache ? m_pTextureCache->CreatePlaceholder(name, flags, usage) : nullptr;
    }
    const Array<VObjectResource*>& GetObjects() override { return m_Objects; }
    VObjectResource* FindHeldVObject(const void* handle) override;
    uint GetNumObjects() override { return m_Objects.Count(); }
    VObjectResource* GetVObject(CStr name, uint flags) override;
    bool AddVObject(VObjectResource* object) override;
    void RemoveVObject(VObjectResource* object) override;
    void DisposeVObject(VObjectResource* object) override;
    uint FlushCache() override;
    void AddManagedResource(ResourceRef* record) override;
    void RemoveManagedResource(ResourceRef* record) override;
    uint FreeManagedMemory(uint bytes) override;
    void AddLoadResource(LoadResource* request) override;
    void CancelLoading(ResourceRef* record) override;
    uint GetNumLoadingResources() override;
    uint GetNumRecentLoadingTextures() override;
    uint GetNumLoadingObjects() override { return static_cast<uint>(m_iLoadingObjects.load()); }
    void Lock() override { m_LoadedLock.Enter(); }
    void Unlock() override { m_LoadedLock.Leave(); }
    void DisableLoad() override { m_iPause.fetch_add(1); }
    void EnableLoad() override { m_iPause.fetch_sub(1); }
    void GetInfo(ResourceInfo& info) override;
    int GetFrame() const override { return m_iFrame.load(); }
    void SetApplyEveryLoad(bool on) override { m_bApplyEveryLoad = on; }
    // How long Update waits for the loader with every load applied before
    // it says so and goes on.
    static constexpr uint APPLY_EVERY_LOAD_WAIT_MS = 30000;

    // The loader thread's side.
    LoadResource* DequeueResource();
    void EnqueueLoadedResource(LoadResource* request);
    void TouchResource(LoadResource* request, int, int);
    bool IsPaused() const { return m_iPause.load() > 0; }
    void ResetPause() { m_iPause.store(0); }
    uint GetLoadedBytes() const { return m_iLoadedBytes.load(); }
    CSemaphore& GetSemaphore() { return *m_pSemaphore; }
    ResourceLoaderThread* GetLoaderThread() const { return m_pThread; }
    RendererService* GetRenderer() const { return m_pRenderer; }
    TextureCache* GetTextureCache() const { return m_pTextureCache; }

private:
    // Applies the loaded requests in turn until none is left or the time
    // since start passes the limit; the caller holds the loaded queue's lock.
    void ApplyLoaded(int frame, uint64 start, uint64 limitTicks);

    struct LoaderEntry {
        const char* extension;
        ResourceLoader* loader;
    };
    struct Queue {
        LoadResource* head = nullptr;
        LoadResource* tail = nullptr;
        uint count = 0;
        void Append(LoadResource* r);
        void InsertBefore(LoadResource* at, LoadResource* r);
        void Unlink(LoadResource* r);
        bool Contains(const LoadResource* r) const;
    };
    using NameMap = HashMap<CStr, VObjectResource*, HashTraitsI>;

    void Construct(RendererService* renderer, int semaphoreMax);
    void Init();
    bool AddVObjectInternal(VObjectResource* object);
    int FindLoader(const char* extension, bool& found) const;
    void CountLoading(LoadResource* request, int delta);
    void ReportLeaks(Set<VObjectResource*>& set, NameMap& map, bool& headerDone);

    Set<VObjectResource*> m_Objects;
    NameMap m_ObjectMap;
    Set<VObjectResource*> m_Cache;
    NameMap m_CacheMap;
    ImageLoader* m_pImageLoader = nullptr;
    RendererService* m_pRenderer = nullptr;
    TextureCache* m_pTextureCache = nullptr;
    CriticalSection m_GeneralLock;
    CriticalSection m_ManagedLock;
    CriticalSection m_ObjectLock;
    CriticalSection m_CacheLock;
    CriticalSection m_LoadLock;
    CriticalSection m_LoadedLock;
    CSemaphore* m_pSemaphore = nullptr;
    std::atomic<int> m_iPause{0};
    Queue m_LoadQueue;
    Queue m_LoadedQueue;
    Array<LoaderEntry> m_Loaders;
    std::atomic<int> m_iFrame{0};
    std::atomic<int> m_iLoadingObjects{0};
    std::atomic<int> m_iLoadingTextures{0};
    // Every request queued and not yet applied or cancelled, of any kind.
    std::atomic<int> m_iLoadingRequests{0};
    uint64 m_iFrameStart = 0;
    ResourceLoaderThread* m_pThread = nullptr;
    std::atomic<uint> m_iLoadedBytes{0};
    uint m_iTextureDetail = 0;
    bool m_bWaitForTextures = true;
    bool m_bApplyEveryLoad = false;
    Set<ResourceRef*> m_Managed;
};

} // namespace qlr
