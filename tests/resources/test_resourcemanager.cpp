#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/resource_fixture.h"
#include "support/thread_block.h"
#include "core/qlr_logseam.h"
#include "core/qlr_thread.h"
#include "plat_heap.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "files/qlr_xml.h"
#include "models/qlr_animset.h"
#include "resources/qlr_lipsyncdef.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobject.h"
#include "bytes_resource.h"

using namespace qlr;
using namespace bytes_resource;

namespace {

using namespace resource_fixture;

std::string Contents(VObjectResource* object)
{
    auto* bytes = static_cast<BytesResource*>(object);
    const uchar* data = bytes->GetData();
    return data ? std::string(reinterpret_cast<const char*>(data), bytes->GetSize()) : std::string("<none>");
}

// A request that records the order in which the loader thread takes it.
struct OrderRequest : LoadResource {
    static std::mutex lock;
    static std::vector<int> order;
    int tag;
    OrderRequest(ResourceRef* record, int priority, int tag_) : LoadResource(record), tag(tag_)
    {
        m_iPriority = priority;
    }
    ~OrderRequest() override { m_pResource->FinishLoading(this); }
    CStr GetName() override { return CStr("order"); }
    bool DoLoad() override
    {
        std::lock_guard<std::mutex> guard(lock);
        order.push_back(tag);
        return true;
    }
    void Apply() override {}
    uint GetDataSize() override { return 0; }
};
std::mutex OrderRequest::lock;
std::vector<int> OrderRequest::order;

// A request of no object kind (as a sample's or an animation's) whose
// reading on the loader thread waits until its gate opens.
struct GatedRequest : LoadResource {
    std::atomic<bool>& gate;
    bool& applied;
    GatedRequest(ResourceRef* record, std::atomic<bool>& gate_, bool& applied_)
        : LoadResource(record), gate(gate_), applied(applied_)
    {
    }
    ~GatedRequest() override { m_pResource->FinishLoading(this); }
    CStr GetName() override { return CStr("gated"); }
    bool DoLoad() override
    {
        while (!gate.load())
            std::this_thread::yield();
        return true;
    }
    void Apply() override { applied = true; }
    uint GetDataSize() override { return 0; }
};

} // namespace

TEST_F(ResourceTest, BackgroundObjectLoadsOnTheLoaderThreadAndAppliesInTheFrame)
{
    WriteData("models/ship.xob", "hull");
    auto* manager = new IResourceManager();
    // Bytes, not a model: the byte resource reads "xob" files here.
    manager->UnregisterResourceLoader(manager->FindResourceLoader("xob"));
    manager->RegisterResourceLoader("xob", new BytesResourceLoader("MeshObject", VObjectResource::TYPE_ID));
    VObjectResource* object = manager->GetVObject("Models/Ship.XOB", VOBJ_ASYNC);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetName(), CStr("models/ship.xob"));
    EXPECT_EQ(object->GetShortName(), CStr("ship.xob"));
    EXPECT_EQ(object->GetTypeName(), std::string("MeshObject"));
    EXPECT_EQ(manager->GetNumLoadingObjects(), 1u);

    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    EXPECT_EQ(Contents(object), "<none>"); // not applied before the frame
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(Contents(object), "hull");
    EXPECT_EQ(manager->GetNumLoadingObjects(), 0u);
    auto* bytes = static_cast<BytesResource*>(object);
    EXPECT_EQ(bytes->GetLoadThread(), manager->GetLoaderThread()->GetThreadId());
    EXPECT_NE(bytes->GetLoadThread(), GetMainThreadId());
    std::string comm = fsfix::ReadFileText("/proc/self/task/" + std::to_string(bytes->GetLoadThread()) + "/comm");
    EXPECT_EQ(comm, "ResourceLoader\n");
    EXPECT_EQ(object->RefCount(), 1); // the request's reference is gone

    object->Release();
    delete manager;
    EXPECT_TRUE(TakeLog().empty()); // released objects are no leaks
}

TEST_F(ResourceTest, WithEveryLoadAppliedAnObjectAskedForInTheBackgroundIsThereAtOnce)
{
    WriteData("models/a.xob", "alpha");
    WriteData("models/b.xob", "beta");
    auto* manager = new IResourceManager();
    manager->UnregisterResourceLoader(manager->FindResourceLoader("xob"));
    manager->RegisterResourceLoader("xob", new BytesResourceLoader("MeshObject", VObjectResource::TYPE_ID));
    // One request the loader thread holds from before the switch: the next
    // frame waits for it, with no time to apply anything.
    VObjectResource* a = manager->GetVObject("models/a.xob", VOBJ_ASYNC);
    ASSERT_TRUE(a);
    manager->SetApplyEveryLoad(true);
    manager->Update(Timer::GetTicks(), 0);
    EXPECT_EQ(Contents(a), "alpha");
    EXPECT_EQ(manager->GetNumLoadingObjects(), 0u);

    // From then on a background request is read at once, even while the
    // loader thread is paused, as a cached object is found at once.
    manager->DisableLoad();
    VObjectResource* b = manager->GetVObject("models/b.xob", VOBJ_ASYNC);
    ASSERT_TRUE(b);
    EXPECT_EQ(Contents(b), "beta");
    EXPECT_EQ(manager->GetNumLoadingObjects(), 0u);
    manager->Update(Timer::GetTicks(), 0);
    manager->EnableLoad();

    for (VObjectResource* object : {a, b})
        object->Release();
    delete manager;
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ResourceTest, WithEveryLoadAppliedTheFrameWaitsForRequestsOfEveryKind)
{
    auto* manager = new IResourceManager();
    manager->SetApplyEveryLoad(true);
    ResourceRef record;
    std::atomic<bool> open{false};
    std::atomic<bool> finished{false};
    bool applied = false;
    manager->AddLoadResource(new GatedRequest(&record, open, applied));
    // The gate opens once the frame waits for the loader thread (at once
    // when the frame does not wait), so the request is read only after the
    // frame began.
    const pid_t frame = CurrentThreadTid();
    std::thread opener([&] {
        WaitUntilBlocked(frame, finished);
        open = true;
    });
    manager->Update(Timer::GetTicks(), 0);
    finished = true;
    opener.join();
    EXPECT_TRUE(applied) << "the frame went on before the request was read and applied";
    EXPECT_EQ(manager->GetNumLoadingResources(), 0u);
    delete manager;
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(ResourceTest, ReleasedObjectsComeBackFromTheCacheWithoutRereading)
{
    WriteData("a.anm", "frames");
    auto* manager = new IResourceManager();
    // Bytes, not an animation: the byte resource reads "anm" files here.
    ResourceLoader* animations = manager->FindResourceLoader("anm");
    ASSERT_TRUE(animations);
    manager->UnregisterResourceLoader(animations);
    EXPECT_EQ(manager->FindResourceLoader("anm"), nullptr);
    manager->RegisterResourceLoader("anm", new BytesResourceLoader("Animation", VObjectResource::TYPE_ID));
    VObjectResource* first = manager->GetVObject("a.anm", 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(Contents(first), "frames");
    EXPECT_EQ(first->Release(), 0);
    ResourceInfo info;
    manager->GetInfo(info);
    EXPECT_EQ(info.objects, 0u);
    EXPECT_EQ(info.cached, 1u);

    std::filesystem::remove(root / "data/a.anm");
    VObjectResource* again = manager->GetVObject("A.ANM", 0);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName().cstr(), first->GetName().cstr());
    EXPECT_EQ(again->RefCount(), 1);
    EXPECT_FALSE(again->m_bDestroyOnRelease);
    EXPECT_EQ(static_cast<BytesResource*>(again)->GetLoadCount(), 1u);
    manager->GetInfo(info);
    EXPECT_EQ(info.objects, 1u);
    EXPECT_EQ(info.cached, 0u);

    // Destruction asked for by one holder is kept for the last release,
    // which does not cache the object.
    // The lookup takes a reference on the one held.
    ASSERT_NE(manager->GetVObject("a.anm", 0), nullptr);
    EXPECT_EQ(again->RefCount(), 2);
    EXPECT_EQ(again->Release(true), 1);
    EXPECT_TRUE(again->m_bDestroyOnRelease);
    EXPECT_EQ(again->Release(), 0);
    manager->GetInfo(info);
    EXPECT_EQ(info.cached, 0u);
    EXPECT_EQ(info.objects, 0u);
    delete manager;
}

TEST_F(ResourceTest, FailuresAreLoggedUnlessQuiet)
{
    WriteData("thing.unknown", "x");
    auto* manager = new IResourceManager();
    EXPECT_EQ(manager->GetVObject("noextension", 0), nullptr);
    EXPECT_EQ(manager->GetVObject("missing.xob", 0), nullptr);
    EXPECT_EQ(manager->GetVObject("Thing.Unknown", 0), nullptr);
    EXPECT_EQ(manager->GetVObject("thing.unknown", VOBJ_QUIET), nullptr);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"4 Failed to open object noextension", "4 Failed to open object missing.xob",
                                        "4 Unknown object type thing.unknown"}));

    // A second loader for an extension is ignored. Bytes, not a model: the
    // byte resource reads "xob" files here.
    manager->UnregisterResourceLoader(manager->FindResourceLoader("xob"));
    manager->RegisterResourceLoader("xob", new BytesResourceLoader("MeshObject", VObjectResource::TYPE_ID));
    WriteData("m.xob", "mesh");
    auto* other = new BytesResourceLoader("Other", 2001);
    manager->RegisterResourceLoader("xob", other);
    VObjectResource* mesh = manager->GetVObject("m.xob", 0);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetTypeName(), std::string("MeshObject"));
    mesh->Release();
    other->Release();
    delete manager;
}

TEST_F(ResourceTest, LoadQueueOrdersByTouchAgeThenPriority)
{
    ResourceRef a, b, c;
    OrderRequest low(&a, 5, 5);
    OrderRequest high(&b, 10, 10);
    EXPECT_LT(high.GetSortValue(7), low.GetSortValue(7));
    // A request whose resource was touched longer ago comes first whatever
    // its priority.
    OrderRequest old(&c, -50, -50);
    old.m_iTouchFrame = 1;
    high.m_iTouchFrame = 6;
    EXPECT_LT(old.GetSortValue(7), high.GetSortValue(7));
}

TEST_F(ResourceTest, PriorityTenRunsBeforeFive)
{
    auto* manager = new IResourceManager();
    OrderRequest::order.clear();
    ResourceRef a, b, c;
    manager->DisableLoad();
    manager->AddLoadResource(new OrderRequest(&a, 5, 5));
    manager->AddLoadResource(new OrderRequest(&b, 10, 10));
    manager->AddLoadResource(new OrderRequest(&c, 7, 7));
    manager->EnableLoad();
    ASSERT_TRUE(WaitForLoaded(*manager, 3));
    {
        std::lock_guard<std::mutex> guard(OrderRequest::lock);
        EXPECT_EQ(OrderRequest::order, (std::vector<int>{10, 7, 5}));
    }

    // A budget of 0 still applies one request per frame.
    manager->Update(0, 0);
    ResourceInfo info;
    manager->GetInfo(info);
    EXPECT_EQ(info.loadedQueue, 2u);
    manager->Update(Timer::GetTicks(), 1000);
    manager->GetInfo(info);
    EXPECT_EQ(info.loadedQueue, 0u);
    delete manager;
}

TEST_F(ResourceTest, MemoryReleaseSparesRecentAndPendingObjects)
{
    WriteData("p.raw", std::string(1000, 'p'));
    auto* manager = new IResourceManager();
    manager->RegisterResourceLoader("raw", new BytesResourceLoader("Raw", VObjectResource::TYPE_ID));
    VObjectResource* object = manager->GetVObject("p.raw", 0);
    ASSERT_TRUE(object);
    object->Release(); // cached, touched in this frame
    EXPECT_EQ(manager->FreeManagedMemory(1 << 20), 0u);
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(manager->FreeManagedMemory(1 << 20), 0u); // touched in the previous frame
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(manager->FreeManagedMemory(1 << 20), 1000u);
    ResourceInfo info;
    manager->GetInfo(info);
    EXPECT_EQ(info.cached, 0u);
    EXPECT_EQ(TakeLog().back(), "1 Flushed 1000 bytes");

    // FlushCache frees every unreferenced cached object at once.
    VObjectResource* again = manager->GetVObject("p.raw", 0);
    ASSERT_TRUE(again);
    again->Release();
    EXPECT_EQ(manager->FlushCache(), 1000u);
    delete manager;
}

TEST_F(ResourceTest, LeakReportListsWhatIsStillHeld)
{
    WriteData("crew.aset", "set");
    WriteData("crew.xob", "mesh");
    auto* manager = new IResourceManager();
    // Bytes, not a model: the byte resource reads "xob" files here.
    manager->UnregisterResourceLoader(manager->FindResourceLoader("xob"));
    manager->RegisterResourceLoader("xob", new BytesResourceLoader("MeshObject", VObjectResource::TYPE_ID));
    // Bytes, not a set: the byte resource reads "aset" files here.
    manager->UnregisterResourceLoader(manager->FindResourceLoader("aset"));
    manager->RegisterResourceLoader("aset", new BytesResourceLoader("Animset", TYPEID_ANIMSET));
    VObjectResource* mesh = manager->GetVObject("crew.xob", 0);
    VObjectResource* set = manager->GetVObject("crew.aset", 0);
    VObjectResource* set2 = manager->GetVObject("Crew.ASET", 0);
    ASSERT_TRUE(mesh && set && set2);
    // One object under both spellings: the second lookup counted on the first.
    EXPECT_STREQ(set2->GetName().cstr(), set->GetName().cstr());
    EXPECT_EQ(set->RefCount(), 2);
    TakeLog();
    delete manager;
    // Animation sets come first.
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"4 ==== Resource leaks ====", "4 crew.aset   2", "4 crew.xob   1"}));
}

TEST_F(ResourceTest, SettingsReadDetailsAndCreateMissingAttributes)
{
    auto* manager = new IResourceManager();
    TiXmlElement config("config");
    EXPECT_TRUE(manager->OnChangeSettings(&config));
    TiXmlElement* video = config.FirstChildElement("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->Attribute("texturedetail", "?"), CStr("0"));
    EXPECT_EQ(video->Attribute("modeldetail", "?"), CStr("0"));
    video->SetAttribute("texturedetail", "7");
    video->SetAttribute("modeldetail", "2");
    manager->OnChangeSettings(&config);
    EXPECT_EQ(manager->GetTextureDetail(), 2u);
    EXPECT_EQ(VObject::m_iMinLoadedLOD, 2u);
    VObject::m_iMinLoadedLOD = 0;
    delete manager;
}

// Model names come from data (models, scripts, saves): they open only by
// checked names, never outside the mounts.
TEST_F(ResourceTest, ModelNamesFromDataStayInsideTheMounts)
{
    std::filesystem::create_directories(root / "data/sub");
    fsfix::Write(root / "outside/m.xob", "secret");
    WriteData("models/ok.xob", "hull");
    auto* manager = new IResourceManager();
    // Bytes, not a model: the byte resource reads "xob" files here.
    manager->UnregisterResourceLoader(manager->FindResourceLoader("xob"));
    manager->RegisterResourceLoader("xob", new BytesResourceLoader("MeshObject", VObjectResource::TYPE_ID));
    manager->SetCurrent();
    for (const std::string& name : {std::string("sub/../../outside/m.xob"), root / "outside/m.xob"}) {
        for (uint flags : {0u, uint(VOBJ_ASYNC)})
            EXPECT_EQ(manager->GetVObject(name.c_str(), flags), nullptr) << name;
    }
    EXPECT_EQ(manager->GetNumLoadingResources(), 0u);
    // Names inside the mounts load as before.
    VObjectResource* model = manager->GetVObject("$data:models/ok.xob", 0);
    ASSERT_TRUE(model);
    EXPECT_EQ(Contents(model), "hull");
    model->Release();
    delete manager;
}

// GetInfo reads the queues under their locks: while another thread holds
// the loaded queue (as the frame does while it applies), GetInfo waits.
TEST_F(ResourceTest, InfoReadsTheQueuesUnderTheirLocks)
{
    auto* manager = new IResourceManager();
    std::atomic<bool> done{false};
    ResourceInfo info{};
    manager->Lock();
    std::atomic<pid_t> tid{0};
    std::thread reader([&] {
        tid = CurrentThreadTid();
        manager->GetInfo(info);
        done = true;
    });
    // The reader cannot finish while the lock is held: it blocks.
    while (!tid.load())
        std::this_thread::yield();
    EXPECT_TRUE(WaitUntilBlocked(tid, done));
    EXPECT_FALSE(done);
    manager->Unlock();
    reader.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(info.loadQueue, 0u);
    EXPECT_EQ(info.loadedQueue, 0u);
    delete manager;
}

// ---- Records ----

TEST_F(ResourceTest, RecordsTouchAgeAndFileHandles)
{
    const int saved = ResourceRef::m_iCurrentFrame.load();
    ResourceRef record;
    EXPECT_EQ(record.GetTouchValue(), 100u);
    EXPECT_EQ(record.GetFileHandle(), -1);
    EXPECT_EQ(record.GetPriority(), 0);
    EXPECT_EQ(record.GetManager(), nullptr);

    ResourceRef::m_iCurrentFrame = 10;
    record._Touch(100);
    record.Touch(50);
    EXPECT_EQ(record.GetTouchValue(), 100u);
    record.Touch(150);
    EXPECT_EQ(record.GetTouchValue(), 150u);
    ResourceRef::m_iCurrentFrame = 15;
    EXPECT_EQ(record.GetAge(), 5u);
    record.Touch(0);
    EXPECT_EQ(record.GetTouchValue(), 0u);
    EXPECT_EQ(record.GetLastTouchFrame(), 15);
    ResourceRef::m_iCurrentFrame = 3; // a frame counter that wrapped
    EXPECT_EQ(record.GetAge(), 0xFFFFFFFFu - 15u + 3u);

    // Each record holds one reference to its handle; a new one frees the old.
    WriteData("h.xob", "x");
    VFile* file = fs->Open("h.xob", FILEMODE_READ);
    ASSERT_TRUE(file);
    int handle = file->GetHandle();
    file->Close();
    {
        ResourceRef holder;
        holder.SetFileHandle(handle);
        holder.SetFileHandle(handle); // the same handle: nothing happens
        EXPECT_NE(fs->GetNameFromHandle(handle), nullptr);
        OrderRequest request(&holder, 0, 0);
        ASSERT_GE(fs->GetOrdinalNumberFromHandle(handle), 0);
        EXPECT_EQ(request.GetOrdinalNumber(), uint(fs->GetOrdinalNumberFromHandle(handle)));
        ASSERT_NE(holder.GetPendingRequest(), nullptr);
        EXPECT_EQ(holder.GetPendingRequest()->GetOrdinalNumber(), request.GetOrdinalNumber());
    }
    ResourceRef none;
    OrderRequest noFile(&none, 0, 0);
    EXPECT_EQ(noFile.GetOrdinalNumber(), 0u);
    ResourceRef::m_iCurrentFrame = saved;
}

TEST_F(ResourceTest, LowMemoryFreesCacheAndHoldsBackLoadedRequests)
{
    WriteData("old.raw", std::string(500, 's'));
    WriteData("new.raw", "n");
    auto* manager = new IResourceManager();
    manager->RegisterResourceLoader("raw", new BytesResourceLoader("Raw", VObjectResource::TYPE_ID));
    VObjectResource* old = manager->GetVObject("old.raw", 0);
    ASSERT_TRUE(old);
    old->Release();
    manager->Update(Timer::GetTicks(), 15);
    manager->Update(Timer::GetTicks(), 15);
    VObjectResource* pending = manager->GetVObject("new.raw", VOBJ_ASYNC);
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    TakeLog();

    // 10 MiB free: 14 MiB are asked for, and nothing is applied.
    plat::SetAvailablePhysicalMemoryOverride((64 + 10) << 20);
    manager->Update(Timer::GetTicks(), 15);
    plat::SetAvailablePhysicalMemoryOverride(-1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"1 Flushed 500 bytes", "1 Flushed 0 bytes"}));
    EXPECT_EQ(Contents(pending), "<none>");
    ResourceInfo info;
    manager->GetInfo(info);
    EXPECT_EQ(info.cached, 0u);
    EXPECT_EQ(info.loadedQueue, 1u);
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_EQ(Contents(pending), "n");
    pending->Release();
    delete manager;
}

TEST_F(ResourceTest, CancellingDropsTheRequestFromEitherQueue)
{
    auto* manager = new IResourceManager();
    ResourceRef queued, loaded;
    manager->AddLoadResource(new OrderRequest(&loaded, 0, 1));
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->DisableLoad();
    manager->AddLoadResource(new OrderRequest(&queued, 0, 2));
    ResourceInfo info;
    manager->GetInfo(info);
    EXPECT_EQ(info.loadQueue, 1u);
    manager->CancelLoading(&queued);
    manager->CancelLoading(&loaded);
    EXPECT_FALSE(queued.IsLoading());
    EXPECT_FALSE(loaded.IsLoading());
    manager->GetInfo(info);
    EXPECT_EQ(info.loadQueue + info.loadedQueue, 0u);
    manager->EnableLoad();
    delete manager;
}

// ---- Throttle ----

namespace {

// A request that reports a given amount of decoded data.
struct SizedRequest : OrderRequest {
    uint size;
    SizedRequest(ResourceRef* record, uint size_, int tag_) : OrderRequest(record, 0, tag_), size(size_) {}
    uint GetDataSize() override { return size; }
};

// The throttle's clock: counts its steps; while `hold` is set, the first
// step waits until the test lets it go on.
struct ThrottleClock {
    static std::mutex lock;
    static std::condition_variable changed;
    static std::vector<uint> steps;
    static bool hold;
    static void Step(uint milliseconds)
    {
        std::unique_lock<std::mutex> guard(lock);
        steps.push_back(milliseconds);
        changed.notify_all();
        changed.wait_for(guard, std::chrono::seconds(10), [] { return !hold; });
    }
    static bool WaitForSteps(size_t n)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [n] { return steps.size() >= n; });
    }
    static void Release()
    {
        std::lock_guard<std::mutex> guard(lock);
        hold = false;
        changed.notify_all();
    }
    static size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return steps.size();
    }
};
std::mutex ThrottleClock::lock;
std::condition_variable ThrottleClock::changed;
std::vector<uint> ThrottleClock::steps;
bool ThrottleClock::hold = false;

} // namespace

TEST_F(ResourceTest, LoaderWaitsWhileTooMuchDecodedDataWaitsForTheFrame)
{
    ResourceLoaderThread::SetThrottleSleep(&ThrottleClock::Step);
    ThrottleClock::steps.clear();
    ThrottleClock::hold = false;
    auto* manager = new IResourceManager();
    ResourceRef big, late, later;
    manager->AddLoadResource(new SizedRequest(&big, 0x8000001, 1)); // 128 MiB and one byte
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    EXPECT_EQ(ThrottleClock::Count(), 0u);

    // Nobody applies the big one: the thread gives up waiting after 499
    // steps of 10 ms and loads the next request anyway.
    manager->AddLoadResource(new SizedRequest(&late, 1, 2));
    ASSERT_TRUE(WaitForLoaded(*manager, 2));
    {
        std::lock_guard<std::mutex> guard(ThrottleClock::lock);
        EXPECT_EQ(ThrottleClock::steps, std::vector<uint>(499, 10u));
        ThrottleClock::steps.clear();
        ThrottleClock::hold = true;
    }

    // While it waits, the frame applies what is loaded: the wait ends at the
    // next step.
    manager->AddLoadResource(new SizedRequest(&later, 1, 3));
    ASSERT_TRUE(ThrottleClock::WaitForSteps(1));
    manager->Update(Timer::GetTicks(), 1000);
    EXPECT_EQ(manager->GetLoadedBytes(), 0u);
    ThrottleClock::Release();
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    EXPECT_EQ(ThrottleClock::Count(), 1u);
    delete manager;
    ResourceLoaderThread::SetThrottleSleep(nullptr);
}

// ---- Memory manager and item factories ----

// The name of the resource manager the memory manager reclaims from.
const char* ReclaimerName()
{
    auto* manager = dynamic_cast<IResourceManager*>(MemoryManager::GetReclaimer());
    return manager ? manager->GetName().cstr() : "none";
}

TEST_F(ResourceTest, RefusedAllocationEmptiesTheCache)
{
    WriteData("c.raw", std::string(300, 'c'));
    auto* manager = new IResourceManager();
    manager->SetName("first");
    manager->RegisterResourceLoader("raw", new BytesResourceLoader("Raw", VObjectResource::TYPE_ID));
    EXPECT_STREQ(ReclaimerName(), "first");
    VObjectResource* object = manager->GetVObject("c.raw", 0);
    ASSERT_TRUE(object);
    object->Release();
    ResourceInfo info;
    manager->GetInfo(info);
    ASSERT_EQ(info.cached, 1u);

    // The heap refuses one request of this size: recovery empties the cache
    // and the request succeeds on the next try.
    struct Refusal {
        static bool Hook(size_t size, void* user)
        {
            int& left = *static_cast<int*>(user);
            if (size != 77773 || left == 0)
                return false;
            --left;
            return true;
        }
    };
    int refusals = 1;
    plat::SetHeapFaultHook(&Refusal::Hook, &refusals);
    void* block = MemoryManager::Alloc(77773);
    plat::SetHeapFaultHook(nullptr, nullptr);
    EXPECT_EQ(refusals, 0);
    ASSERT_NE(block, nullptr);
    MemoryManager::Free(block);
    manager->GetInfo(info);
    EXPECT_EQ(info.cached, 0u);

    // A second manager takes the place; the first one's end leaves it there.
    auto* second = new IResourceManager();
    second->SetName("second");
    delete manager;
    EXPECT_STREQ(ReclaimerName(), "second");
    delete second;
    EXPECT_EQ(MemoryManager::GetReclaimer(), nullptr);
}

namespace {

std::atomic<int> g_ProbeRegistrations{0};

void RegisterProbeClass(ResourceManager& manager)
{
    g_ProbeRegistrations.fetch_add(1);
    manager.RegisterResourceLoader("probe", new BytesResourceLoader("Probe", VObjectResource::TYPE_ID));
}

} // namespace

TEST_F(ResourceTest, EveryNewManagerCallsTheEnteredRegistrarsOnce)
{
    EXPECT_FALSE(AddResourceClassRegistrar(nullptr));
    ASSERT_TRUE(AddResourceClassRegistrar(RegisterProbeClass));
    EXPECT_FALSE(AddResourceClassRegistrar(RegisterProbeClass));

    WriteData("thing.probe", "bytes");
    for (int i = 1; i <= 2; ++i) {
        auto* manager = new IResourceManager();
        EXPECT_EQ(g_ProbeRegistrations.load(), i);
        VObjectResource* thing = manager->GetVObject("thing.probe", 0);
        ASSERT_TRUE(thing);
        EXPECT_STREQ(thing->GetTypeName(), "Probe");
        EXPECT_EQ(Contents(thing), "bytes");
        thing->Release();
        delete manager;
    }
}

TEST_F(ResourceTest, ItemFactoriesCreateEmptyInstances)
{
    auto* manager = new IResourceManager();
    ClassFactoryCollection& factories = manager->GetFactories();
    EXPECT_EQ(factories.GetNumFactories(), 4u);
    struct {
        const char* name;
        uint id;
    } kinds[] = {{"MeshObjectInstance", 1003},
                 {"VSpriteInstance", 1001},
                 {"ParticleEffectInstance", 1005},
                 {"VObjectInstance", 1002}};
    // The registrars run in the order of the libraries' static
    // initialisation, which the language leaves open: each kind is there
    // once, in whatever place.
    for (uint i = 0; i < 4; ++i) {
        uint found = 0;
        for (uint f = 0; f < factories.GetNumFactories(); ++f)
            found += std::string(factories.GetFactory(f)->GetTypeName()) == kinds[i].name ? 1 : 0;
        EXPECT_EQ(found, 1u) << kinds[i].name;
        for (BaseItem* item : {factories.Create(CStr(kinds[i].name)), factories.Create(kinds[i].id)}) {
            ASSERT_TRUE(item) << kinds[i].name;
            EXPECT_EQ(item->GetTypeID(), kinds[i].id);
            EXPECT_STREQ(item->GetTypeName(), kinds[i].name);
            EXPECT_TRUE(item->HasType(1002)); // every one is a visual-object instance
            static_cast<VObjectInstance*>(item)->Destroy();
        }
    }
    delete manager;
}

TEST_F(ResourceTest, AnimationSetsAndLipsyncDefinitionsComeFromTheirLoaders)
{
    WriteData("crew.aset", "set");
    WriteData("talk.anno", "lips");
    auto* manager = new IResourceManager();
    VObjectResource* lips = manager->GetVObject("Talk.ANNO", 0);
    ASSERT_TRUE(lips);
    EXPECT_TRUE(LipsyncDef::SafeCast(lips));

    VObjectResource* set = manager->GetVObject("crew.aset", VOBJ_ASYNC);
    ASSERT_TRUE(set);
    EXPECT_TRUE(Animset::SafeCast(set));
    ASSERT_TRUE(set->IsLoading());
    LoadResource* request = set->GetPendingRequest();
    EXPECT_STREQ(request->GetTypeName(), "LoadAnimsetResource");
    EXPECT_TRUE(request->HasType(LoadVObjectResource::TYPE_ID));
    EXPECT_EQ(request->GetName(), CStr("crew.aset"));
    EXPECT_EQ(set->RefCount(), 2); // the request holds the set
    EXPECT_EQ(manager->GetNumLoadingObjects(), 1u);
    ASSERT_TRUE(WaitForLoaded(*manager, 1));
    manager->Update(Timer::GetTicks(), 15);
    EXPECT_FALSE(set->IsLoading());
    EXPECT_EQ(set->RefCount(), 1);
    EXPECT_EQ(manager->GetNumLoadingObjects(), 0u);
    // Without an animation system no definition is known: the set stays empty.
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"4 Failed to load 'crew.aset'"});
    EXPECT_EQ(Animset::SafeCast(set)->GetAnimsetDef(), nullptr);
    set->Release();
    lips->Release();
    delete manager;
}
