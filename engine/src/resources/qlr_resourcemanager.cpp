#include "resources/qlr_resourcemanager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/qlr_entrytable.h"
#include "core/qlr_logseam.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "common/qlr_stream.h"
#include "files/qlr_filestream.h"
#include "files/qlr_xml.h"
#include "resources/qlr_lipsyncdef.h"
#include "resources/qlr_vobject.h"

namespace qlr {

ResourceManager* g_pResources = nullptr;

namespace {

constexpr uint kNameLength = 256;
constexpr int64 kLowMemory = 0x1200000;  // 18 MiB
constexpr int64 kFreeTarget = 0x1800000; // 24 MiB

// Filled while the library loads, read by every manager's Init.
constinit CriticalSection g_RegistrarLock;
constinit EntryTable<ResourceClassRegistrar, 16> g_Registrars;

// Plain visual-object instances of saved games; a module's collection owns
// none of its factories, so one serves every manager.
InstanceFactory<VObjectInstance> g_VObjectInstances("VObjectInstance");

int CompareExtension(const char* a, const char* b)
{
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    return std::strcmp(a, b);
}

} // namespace

bool AddResourceClassRegistrar(ResourceClassRegistrar registrar)
{
    ScopedLock lock(&g_RegistrarLock);
    return g_Registrars.Add(registrar);
}

// ---- ResourceManager ----------------------------------------------------------------

void ResourceManager::SetCurrent()
{
    g_pResources = this;
}

CStr ResourceManager::FixName(CStr name, char* buffer)
{
    const char* in = name.cstr() ? name.cstr() : "";
    uint i = 0;
    for (; in[i] && i + 1 < kNameLength; ++i)
        buffer[i] = FoldAscii(in[i]);
    buffer[i] = 0;
    char* dot = std::strrchr(buffer, '.');
    return dot ? CStr(dot + 1) : CStr();
}

const char* const TextureCache::s_ImageExtensions[2] = {".dds", ".tga"};

bool ResourceManager::GetPhysicalTextureName(CStr name, char* out)
{
    FileSystem* fs = GetFileSystem();
    size_t length = name.cstr() ? std::strlen(name.cstr()) : 0;
    if (fs && length + 5 < kNameLength) {
        for (const char* extension : TextureCache::s_ImageExtensions) {
            std::memcpy(out, name.cstr(), length);
            std::strcpy(out + length, extension);
            // Texture names come from data: only names inside the mounts.
            if (fs->CheckName(out, FILEMODE_READ) && fs->FileExists(out))
                return true;
        }
    }
    out[0] = 0;
    return false;
}

// ---- Queues -------------------------------------------------------------------------

void IResourceManager::Queue::Append(LoadResource* r)
{
    r->m_pNext = nullptr;
    r->m_pPrevious = tail;
    if (tail)
        tail->m_pNext = r;
    else
        head = r;
    tail = r;
    ++count;
}

void IResourceManager::Queue::InsertBefore(LoadResource* at, LoadResource* r)
{
    r->m_pNext = at;
    r->m_pPrevious = at->m_pPrevious;
    if (at->m_pPrevious)
        at->m_pPrevious->m_pNext = r;
    else
        head = r;
    at->m_pPrevious = r;
    ++count;
}

void IResourceManager::Queue::Unlink(LoadResource* r)
{
    if (r->m_pPrevious)
        r->m_pPrevious->m_pNext = r->m_pNext;
    else
        head = r->m_pNext;
    if (r->m_pNext)
        r->m_pNext->m_pPrevious = r->m_pPrevious;
    else
        tail = r->m_pPrevious;
    r->m_pNext = r->m_pPrevious = nullptr;
    --count;
}

bool IResourceManager::Queue::Contains(const LoadResource* r) const
{
    for (const LoadResource* p = head; p; p = p->m_pNext)
        if (p == r)
            return true;
    return false;
}

// ---- Construction -------------------------------------------------------------------

IResourceManager::IResourceManager(RendererService* renderer)
{
    Construct(renderer, 0x10000);
    if (m_pTextureCache)
        m_pTextureCache->CreatePlaceholders();
}

IResourceManager::IResourceManager()
{
    Construct(nullptr, 0x1000);
}

void IResourceManager::Construct(RendererService* renderer, int semaphoreMax)
{
    m_pRenderer = renderer;
    m_pTextureCache = renderer ? TextureCache::From(renderer->CreateTextureCache(*this)) : nullptr;
    // Records measure their age against the process-wide frame.
    m_iFrame.store(ResourceRef::m_iCurrentFrame.load());
    if (renderer && !renderer->m_pResources)
        renderer->m_pResources = this;
    m_pSemaphore = new CSemaphore(0, semaphoreMax);
    m_bWaitForTextures = true;
    Init();
    MemoryManager::RegisterFlushableObject(this);
    MemoryManager::SetReclaimer(this);
}

void IResourceManager::Init()
{
    ScopedLock lock(&m_GeneralLock);
    RegisterResourceLoader("anno", new ResourceLoaderOf<LipsyncDef>());
    GetFactories().Register(g_VObjectInstances);
    {
        ScopedLock registrars(&g_RegistrarLock);
        for (uint i = 0; i < g_Registrars.Count(); ++i)
            g_Registrars[i](*this);
    }
    m_pImageLoader = CreateImageLoader();
    m_pThread = new ResourceLoaderThread(this);
    if (m_pThread)
        m_pThread->Start(0);
}

IResourceManager::~IResourceManager()
{
    MemoryManager::UnregisterFlushableObject(this);
    MemoryManager::ClearReclaimer(this);
    FlushCache();

    m_GeneralLock.Enter();
    if (m_pThread) {
        m_pThread->Kill();
        delete m_pThread;
        m_pThread = nullptr;
    }
    {
        ScopedLock load(&m_LoadLock);
        while (LoadResource* r = m_LoadQueue.head) {
            m_LoadQueue.Unlink(r);
            CountLoading(r, -1);
            delete r;
        }
    }
    {
        ScopedLock loaded(&m_LoadedLock);
        while (LoadResource* r = m_LoadedQueue.head) {
            m_LoadedQueue.Unlink(r);
            m_iLoadedBytes.fetch_sub(r->m_iDataSize);
            CountLoading(r, -1);
            delete r;
        }
    }

    bool header = false;
    {
        ScopedLock objects(&m_ObjectLock);
        ReportLeaks(m_Objects, m_ObjectMap, header);
    }
    {
        ScopedLock cache(&m_CacheLock);
        ReportLeaks(m_Cache, m_CacheMap, header);
    }
    if (m_pTextureCache)
        m_pTextureCache->ReleaseAll(header);
    {
        // Records that outlive the manager (held outside its tables) are
        // no longer listed anywhere.
        ScopedLock managed(&m_ManagedLock);
        for (ResourceRef* record : m_Managed)
            if (record->GetManagedList() == this)
                record->SetManagedList(nullptr);
        m_Managed.Clear();
    }

    for (LoaderEntry& entry : m_Loaders)
        entry.loader->Release();
    m_Loaders.Clear();
    delete m_pImageLoader;
    m_pImageLoader = nullptr;
    if (g_pResources == this)
        g_pResources = nullptr;
    if (RendererService* renderer = GetRenderer(); renderer && renderer->m_pResources == this)
        renderer->m_pResources = nullptr;
    m_GeneralLock.Leave();
    if (m_pTextureCache)
        m_pTextureCache->ReleasePlaceholders();
    delete m_pTextureCache;
    m_pTextureCache = nullptr;
    delete m_pSemaphore;
    m_pSemaphore = nullptr;
}

void IResourceManager::ReportLeaks(Set<VObjectResource*>& set, NameMap& map, bool& header)
{
    if (!set.Count())
        return;
    if (!header) {
        LogSeamText(4, "==== Resource leaks ====");
        header = true;
    }
    // Animation sets first: their animations are listed after them.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint i = 0; i < set.Count(); ++i) {
            VObjectResource* object = set[i];
            bool animset = object->GetTypeID() == TYPEID_ANIMSET;
            if (animset != (pass == 0))
                continue;
            CStr name = object->GetName();
            LogSeamF(4, "%s   %d", name.cstr() ? name.cstr() : "", object->RefCount());
        }
    }
    Array<VObjectResource*> doomed;
    for (VObjectResource* object : set)
        doomed.Insert(object);
    set.Clear();
    map.Clear();
    for (VObjectResource* object : doomed) {
        object->SetManager(nullptr);
        object->Destroy();
    }
}

// ---- Settings -----------------------------------------------------------------------

void IResourceManager::OnInsert(SettingsElement* settings)
{
    OnChangeSettings(settings);
}

bool IResourceManager::OnChangeSettings(SettingsElement* element)
{
    TiXmlElement* settings = TiXmlElement::From(element);
    ScopedLock lock(&m_GeneralLock);
    if (!settings)
        return true;
    TiXmlElement* video = settings->FindOrCreateChildElement("video");
    if (!video)
        return true;
    CStr detailText = video->FindOrCreateAttribute("texturedetail", "0");
    long detail = std::atol(detailText.cstr() ? detailText.cstr() : "0");
    detail = detail < 0 ? 0 : (detail > 2 ? 2 : detail);
    if (SetTextureDetail(static_cast<uint>(detail)) != static_cast<uint>(detail))
        if (m_pTextureCache)
            m_pTextureCache->MarkForReload();
    CStr modelText = video->FindOrCreateAttribute("modeldetail", "0");
    if (!modelText.IsEmpty()) {
        long model = std::atol(modelText.cstr());
        VObject::m_iMinLoadedLOD = static_cast<uint>(model < 0 ? 0 : (model > 2 ? 2 : model));
    }
    return true;
}

uint IResourceManager::SetTextureDetail(uint detail)
{
    uint previous = m_iTextureDetail;
    m_iTextureDetail = detail;
    return previous;
}

bool IResourceManager::WaitForTextures(bool wait)
{
    bool previous = m_bWaitForTextures;
    m_bWaitForTextures = wait;
    return previous;
}

// ---- Loader table -------------------------------------------------------------------

int IResourceManager::FindLoader(const char* extension, bool& found) const
{
    int lo = 0;
    int hi = static_cast<int>(m_Loaders.Count()) - 1;
    found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareExtension(extension, m_Loaders[static_cast<uint>(mid)].extension);
        if (c == 0) {
            found = true;
            return mid;
        }
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

void IResourceManager::RegisterResourceLoader(CStr extension, ResourceLoader* loader)
{
    ScopedLock lock(&m_GeneralLock);
    bool found;
    int at = FindLoader(extension.cstr(), found);
    if (found || !loader)
        return;
    if (m_Loaders.Insert(LoaderEntry{extension.cstr(), loader}) < 0)
        return;
    // Move the new entry to its sorted place.
    for (uint i = m_Loaders.Count() - 1; i > static_cast<uint>(at); --i)
        std::swap(m_Loaders[i], m_Loaders[i - 1]);
}

ResourceLoader* IResourceManager::FindResourceLoader(CStr extension)
{
    ScopedLock lock(&m_GeneralLock);
    bool found;
    int at = extension.cstr() ? FindLoader(extension.cstr(), found) : 0;
    return extension.cstr() && found ? m_Loaders[static_cast<uint>(at)].loader : nullptr;
}

void IResourceManager::UnregisterResourceLoader(ResourceLoader* loader)
{
    ScopedLock lock(&m_GeneralLock);
    for (uint i = 0; i < m_Loaders.Count(); ++i) {
        if (m_Loaders[i].loader == loader) {
            loader->Release();
            m_Loaders.RemoveAt(i);
            return;
        }
    }
}

// ---- Visual objects -----------------------------------------------------------------

VObjectResource* IResourceManager::GetVObject(CStr name, uint flags)
{
    char fixed[kNameLength];
    CStr extension = FixName(name, fixed);
    const bool quiet = (flags & VOBJ_QUIET) != 0;
    auto fail = [&]() -> VObjectResource* {
        if (!quiet)
            LogSeamF(4, "Failed to open object %s", fixed);
        return nullptr;
    };
    if (extension.IsEmpty())
        return fail();

    m_CacheLock.Enter();
    m_ObjectLock.Enter();
    VObjectResource* object = nullptr;
    if (m_CacheMap.Find(CStr(fixed), object) && object) {
        m_CacheMap.Remove(CStr(fixed));
        m_Cache.Remove(object);
        if (!object->GetName().IsEmpty())
            m_ObjectMap.Insert(object->GetName(), object);
        m_Objects.Insert(object);
    } else {
        object = m_ObjectMap.Find(CStr(fixed));
    }
    if (object) {
        object->m_bDestroyOnRelease = false;
        object->AddRef();
        if (object->GetLastTouchFrame() != ResourceRef::m_iCurrentFrame.load())
            object->_Touch(0);
        m_ObjectLock.Leave();
        m_CacheLock.Leave();
        return object;
    }
    m_CacheLock.Leave();

    FileSystem* fs = GetFileSystem();
    // A background load reads the file later: no pre-read of its first page
    // now. Object names come from data: only names inside the mounts.
    uint mode = (flags & VOBJ_ASYNC) ? uint(FILEMODE_READ | FILEMODE_NOPREREAD) : uint(FILEMODE_READ);
    VFile* file = fs ? fs->OpenChecked(fixed, mode) : nullptr;
    if (!file) {
        m_ObjectLock.Leave();
        return fail();
    }
    bool found;
    int at = FindLoader(extension.cstr(), found);
    object = found ? m_Loaders[static_cast<uint>(at)].loader->CreateResource() : nullptr;
    if (!object) {
        file->Close();
        if (!quiet)
            LogSeamF(4, "Unknown object type %s", fixed);
        m_ObjectLock.Leave();
        return nullptr;
    }
    object->SetName(fixed);
    if (object->GetLastTouchFrame() != ResourceRef::m_iCurrentFrame.load())
        object->_Touch(0);

    bool queued = false;
    // With every load applied, an object asked for in the background is read
    // at once, as it would be found at once in the cache: whether it was
    // read before makes no difference to the frame it is there in.
    if ((flags & VOBJ_ASYNC) && !m_bApplyEveryLoad) {
        object->SetFileHandle(file->GetHandle());
        object->SetPriority(0x7FFFFFFF);
        object->SetManager(this); // the request's touches report to this manager
        if (LoadResource* request = object->CreateResourceLoader()) {
            AddLoadResource(request);
            file->Close();
            queued = true;
        } else {
            object->SetFileHandle(-1);
        }
    }
    if (!queued) {
        CFileInputStream stream(file, false);
        if (!object->Load(&stream)) {
            object->SetManager(nullptr);
            object->Destroy();
            m_ObjectLock.Leave();
            return fail();
        }
    }
    AddVObjectInternal(object);
    m_ObjectLock.Leave();
    return object;
}

VObjectResource* ResourceManager::FindHeldVObject(const void* handle)
{
    if (!handle)
        return nullptr;
    const uint serial = HandleSerial::FromHandle(handle);
    VObjectResource* found = nullptr;
    Lock();
    const Array<VObjectResource*>& objects = GetObjects();
    for (uint i = 0; i < objects.Count() && !found; ++i) {
        if (objects[i]->GetHandleSerial() == serial)
            found = objects[i];
    }
    Unlock();
    return found;
}

VObjectResource* IResourceManager::FindHeldVObject(const void* handle)
{
    if (!handle)
        return nullptr;
    const uint serial = HandleSerial::FromHandle(handle);
    ScopedLock cache(&m_CacheLock);
    ScopedLock objects(&m_ObjectLock);
    for (const Array<VObjectResource*>* list : {static_cast<const Array<VObjectResource*>*>(&m_Objects),
                                                static_cast<const Array<VObjectResource*>*>(&m_Cache)}) {
        for (uint i = 0; i < list->Count(); ++i) {
            if ((*list)[i]->GetHandleSerial() == serial)
                return (*list)[i];
        }
    }
    return nullptr;
}

bool IResourceManager::AddVObjectInternal(VObjectResource* object)
{
    if (m_Objects.Find(object) >= 0)
        return false;
    if (!m_Objects.Insert(object))
        return false;
    if (!object->GetName().IsEmpty())
        m_ObjectMap.Insert(object->GetName(), object);
    object->SetManager(this);
    return true;
}

bool IResourceManager::AddVObject(VObjectResource* object)
{
    ScopedLock lock(&m_ObjectLock);
    return AddVObjectInternal(object);
}

void IResourceManager::RemoveVObject(VObjectResource* object)
{
    ScopedLock cache(&m_CacheLock);
    ScopedLock objects(&m_ObjectLock);
    if (m_Objects.Remove(object)) {
        if (!object->GetName().IsEmpty())
            m_ObjectMap.Remove(object->GetName());
    } else if (m_Cache.Remove(object)) {
        if (!object->GetName().IsEmpty())
            m_CacheMap.Remove(object->GetName());
    }
    object->SetManager(nullptr);
}

void IResourceManager::DisposeVObject(VObjectResource* object)
{
    ScopedLock cache(&m_CacheLock);
    ScopedLock objects(&m_ObjectLock);
    if (!object->GetName().IsEmpty()) {
        m_ObjectMap.Remove(object->GetName());
        m_CacheMap.Insert(object->GetName(), object);
    }
    m_Objects.Remove(object);
    m_Cache.Insert(object);
}

// ---- Memory -------------------------------------------------------------------------

void IResourceManager::Flush(uint)
{
    FlushCache();
}

uint IResourceManager::FlushCache()
{
    uint total = 0;
    {
        ScopedLock cache(&m_CacheLock);
        for (int pass = 0; pass < 2; ++pass) {
            for (uint i = 0; i < m_Cache.Count();) {
                VObjectResource* object = m_Cache[i];
                if (object->RefCount() != 0) {
                    ++i;
                    continue;
                }
                if (!object->GetName().IsEmpty())
                    m_CacheMap.Remove(object->GetName());
                m_Cache.RemoveAt(i);
                total += object->GetSize();
                object->SetManager(nullptr);
                object->Destroy();
            }
        }
    }
    if (m_pTextureCache)
        total += m_pTextureCache->Flush();
    return total;
}

void IResourceManager::AddManagedResource(ResourceRef* record)
{
    if (!record)
        return;
    // A record is listed by one manager at a time.
    if (ResourceManager* other = record->GetManagedList(); other && other != this)
        other->RemoveManagedResource(record);
    ScopedLock lock(&m_ManagedLock);
    m_Managed.Insert(record);
    record->SetManagedList(this);
}

void IResourceManager::RemoveManagedResource(ResourceRef* record)
{
    if (!record)
        return;
    ScopedLock lock(&m_ManagedLock);
    m_Managed.Remove(record);
    if (record->GetManagedList() == this)
        record->SetManagedList(nullptr);
}

uint IResourceManager::FreeManagedMemory(uint bytes)
{
    enum Kind { CACHED, LIVE, MANAGED };
    struct Candidate {
        void* record;
        int priority;
        Kind kind;
        uint size;
        uint age;
    };
    ScopedLock cache(&m_CacheLock);
    bool managed = m_ManagedLock.TryEnter();
    bool objects = m_ObjectLock.TryEnter();
    uint n = m_Cache.Count() + (managed ? m_Managed.Count() : 0) + (objects ? m_Objects.Count() : 0);
    uint freed = 0;
    if (n) {
        uint room = n + 256;
        Candidate* list = static_cast<Candidate*>(MemoryManager::Alloc(room * sizeof(Candidate)));
        uint count = 0;
        auto addObjects = [&](Set<VObjectResource*>& set, Kind kind) {
            for (VObjectResource* object : set) {
                if (count < room && !object->IsLoading() && object->RefCount() <= 0 && object->GetAge() >= 2)
                    list[count++] = {object, -1000, kind, object->GetSize(), object->GetAge()};
            }
        };
        if (list) {
            addObjects(m_Cache, CACHED);
            if (objects)
                addObjects(m_Objects, LIVE);
            if (managed) {
                for (ResourceRef* record : m_Managed) {
                    if (count < room && !record->IsLoading() && record->GetAge() >= 2)
                        list[count++] = {record, record->GetPriority(), MANAGED, record->GetSize(),
                                         record->GetAge()};
                }
            }
            std::sort(list, list + count, [](const Candidate& a, const Candidate& b) {
                if (a.priority != b.priority)
                    return a.priority < b.priority;
                if (a.age != b.age)
                    return a.age > b.age;
                return a.size > b.size;
            });
            for (uint i = 0; i < count && freed < bytes; ++i) {
                Candidate& c = list[i];
                if (c.kind == MANAGED) {
                    freed += static_cast<ResourceRef*>(c.record)->Flush(0);
                    continue;
                }
                auto* object = static_cast<VObjectResource*>(c.record);
                Set<VObjectResource*>& set = c.kind == CACHED ? m_Cache : m_Objects;
                NameMap& map = c.kind == CACHED ? m_CacheMap : m_ObjectMap;
                if (object->RefCount() != 0 || set.Find(object) < 0)
                    continue;
                if (!object->GetName().IsEmpty())
                    map.Remove(object->GetName());
                set.Remove(object);
                freed += object->GetSize();
                object->SetManager(nullptr);
                object->Destroy();
            }
            MemoryManager::Free(list);
        }
    }
    if (objects)
        m_ObjectLock.Leave();
    if (managed)
        m_ManagedLock.Leave();
    LogSeamF(1, "Flushed %d bytes", static_cast<int>(freed));
    return freed;
}

// ---- Requests -----------------------------------------------------------------------

void IResourceManager::CountLoading(LoadResource* request, int delta)
{
    m_iLoadingRequests.fetch_add(delta);
    if (request->HasType(TYPEID_LOADVOBJECTRESOURCE))
        m_iLoadingObjects.fetch_add(delta);
    else if (request->HasType(TYPEID_LOADTEXTURERESOURCE))
        m_iLoadingTextures.fetch_add(delta);
}

void IResourceManager::AddLoadResource(LoadResource* request)
{
    {
        ScopedLock lock(&m_LoadLock);
        CountLoading(request, 1);
        int expected = 0;
        m_iFrame.compare_exchange_strong(expected, 0);
        uint frame = static_cast<uint>(m_iFrame.load());
        int64 value = request->GetSortValue(frame);
        if (!m_LoadQueue.head) {
            m_LoadQueue.Append(request);
        } else if (m_LoadQueue.head->GetSortValue(frame) >= value) {
            m_LoadQueue.InsertBefore(m_LoadQueue.head, request);
        } else if (m_LoadQueue.tail->GetSortValue(frame) <= value) {
            m_LoadQueue.Append(request);
        } else {
            LoadResource* at = m_LoadQueue.head;
            while (at && at->GetSortValue(frame) <= value)
                at = at->m_pNext;
            if (at)
                m_LoadQueue.InsertBefore(at, request);
            else
                m_LoadQueue.Append(request);
        }
    }
    m_pSemaphore->Release(1);
}

LoadResource* IResourceManager::DequeueResource()
{
    ScopedLock lock(&m_LoadLock);
    LoadResource* request = m_LoadQueue.head;
    if (request)
        m_LoadQueue.Unlink(request);
    return request;
}

void IResourceManager::EnqueueLoadedResource(LoadResource* request)
{
    ScopedLock lock(&m_LoadedLock);
    request->m_iDataSize = request->GetDataSize();
    m_iLoadedBytes.fetch_add(request->m_iDataSize);
    m_LoadedQueue.Append(request);
}

void IResourceManager::TouchResource(LoadResource* request, int, int)
{
    request->m_iTouchFrame.store(m_iFrame.load());
}

void IResourceManager::CancelLoading(ResourceRef* record)
{
    ScopedLock load(&m_LoadLock);
    LoadResource* request = record ? record->GetPendingRequest() : nullptr;
    if (!request)
        return;
    {
        ScopedLock loaded(&m_LoadedLock);
        if (m_LoadedQueue.Contains(request)) {
            m_LoadedQueue.Unlink(request);
            m_iLoadedBytes.fetch_sub(request->m_iDataSize);
        } else if (m_LoadQueue.Contains(request)) {
            m_LoadQueue.Unlink(request);
        } else {
            return; // on the loader thread right now: it finishes and is applied
        }
    }
    CountLoading(request, -1);
    delete request;
}

uint IResourceManager::GetNumLoadingResources()
{
    uint count = static_cast<uint>(m_iLoadingObjects.load());
    if (m_bWaitForTextures)
        count += static_cast<uint>(m_iLoadingTextures.load());
    return count;
}

uint IResourceManager::GetNumRecentLoadingTextures()
{
    if (!m_bWaitForTextures)
        return 0;
    uint count = 0;
    {
        ScopedLock load(&m_LoadLock);
        for (LoadResource* r = m_LoadQueue.head; r; r = r->m_pNext)
            count += r->HasType(TYPEID_LOADTEXTURERESOURCE) ? 1 : 0;
    }
    ScopedLock loaded(&m_LoadedLock);
    for (LoadResource* r = m_LoadedQueue.head; r; r = r->m_pNext)
        count += r->HasType(TYPEID_LOADTEXTURERESOURCE) ? 1 : 0;
    return count;
}

void IResourceManager::GetInfo(ResourceInfo& info)
{
    // Each count under the lock of what it counts; the loader thread changes
    // the queues all the time.
    info.loadedBytes = m_iLoadedBytes.load();
    {
        ScopedLock load(&m_LoadLock);
        info.loadQueue = m_LoadQueue.count;
    }
    {
        ScopedLock loaded(&m_LoadedLock);
        info.loadedQueue = m_LoadedQueue.count;
    }
    {
        ScopedLock cache(&m_CacheLock);
        ScopedLock objects(&m_ObjectLock);
        info.objects = m_Objects.Count();
        info.cached = m_Cache.Count();
    }
    info.textures = m_pTextureCache ? m_pTextureCache->Count() : 0;
}

void IResourceManager::Update(uint64 start, uint budget)
{
    int64 free = MemoryManager::GetFreeMemory();
    if (free < kLowMemory)
        FreeManagedMemory(static_cast<uint>(kFreeTarget - free));

    int frame = 0;
    {
        // What the frame applies is what the loader had finished before the
        // frame began: the reloads marked here are queued, not yet applied.
        ScopedLock lock(&m_LoadedLock);
        if (m_pTextureCache)
            m_pTextureCache->ReloadMarked();
        frame = m_iFrame.fetch_add(1) + 1;
        ResourceRef::m_iCurrentFrame.store(frame);
        m_iFrameStart = start;
        if (!m_bApplyEveryLoad) {
            const double limit = budget / 1000.0 * static_cast<double>(Timer::GetFrequency());
            ApplyLoaded(frame, start, static_cast<uint64>(static_cast<int64>(limit)));
            return;
        }
    }
    // Every object asked for is read and applied before the frame goes on;
    // a paused loader reads nothing, so nothing is waited for then.
    const uint64 waitStart = Timer::GetTicks();
    const uint64 waitTicks = static_cast<uint64>(APPLY_EVERY_LOAD_WAIT_MS / 1000.0 * double(Timer::GetFrequency()));
    for (;;) {
        {
            ScopedLock lock(&m_LoadedLock);
            ApplyLoaded(frame, start, ~uint64(0));
        }
        // Every kind counts (samples, animations and meshes as much as
        // objects): whatever is applied later than the frame that asked
        // for it would make the frames depend on the loader thread's speed.
        if (m_iLoadingRequests.load() <= 0 || IsPaused() || !m_pThread)
            return;
        if (Timer::GetTicks() - waitStart > waitTicks) {
            LogSeamF(3, "!!! Resources: %d requests still loading after %u ms", m_iLoadingRequests.load(),
                     APPLY_EVERY_LOAD_WAIT_MS);
            return;
        }
        CThread::Sleep(1);
    }
}

void IResourceManager::ApplyLoaded(int frame, uint64 start, uint64 limitTicks)
{
    while (LoadResource* request = m_LoadedQueue.head) {
        const int64 free = MemoryManager::GetFreeMemory();
        if (free < kLowMemory) {
            FreeManagedMemory(static_cast<uint>(kFreeTarget - free));
            break;
        }
        request->Apply();
        if (ResourceRef* record = request->GetResource()) {
            if (record->GetLastTouchFrame() != frame)
                record->_Touch(0);
        }
        CountLoading(request, -1);
        m_LoadedQueue.Unlink(request);
        m_iLoadedBytes.fetch_sub(request->m_iDataSize);
        delete request;

        uint64 now = Timer::GetTicks();
        uint64 elapsed = now >= start ? now - start : now - start - 1;
        if (elapsed > limitTicks)
            break;
    }
}

} // namespace qlr
