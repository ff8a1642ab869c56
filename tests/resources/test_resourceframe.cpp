// The resource manager as an engine module: inserted into the engine, it
// reads its settings and applies finished loads in the engine's frame.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/engine_fixture.h"
#include "support/fs_fixture.h"
#include "core/qlr_thread.h"
#include "core/qlr_timer.h"
#include "shell/qlr_winengine.h"
#include "files/qlr_filesystem.h"
#include "resources/qlr_resourcemanager.h"
#include "bytes_resource.h"
#include "plat_shell.h"

using namespace qlr;
using namespace bytes_resource;

TEST(ResourceFrame, EngineFrameAppliesBackgroundLoads)
{
    Timer::Init();
    SetMainThread();
    TempFolder root;
    FileSystem* fs = CreateFileSystem((root / "profile").c_str(), false);
    ASSERT_TRUE(fs);
    fsfix::Write(root / "data/boat.xob", "keel");
    ASSERT_TRUE(static_cast<IFileSystem*>(fs)->Add((root / "data").c_str(), 0, "data", 0));
    {
        std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
        auto* manager = new IResourceManager();
        manager->SetName("inserted");
        ASSERT_TRUE(engine->InsertModule(manager));
        ASSERT_NE(g_pResources, nullptr);
        EXPECT_STREQ(g_pResources->GetName().cstr(), "inserted");
        ASSERT_NE(engine->GetResourceManager(), nullptr);
        EXPECT_STREQ(engine->GetResourceManager()->GetName().cstr(), "inserted");
        // Bytes, not a model: the byte resource reads "xob" files here.
        manager->UnregisterResourceLoader(manager->FindResourceLoader("xob"));
        manager->RegisterResourceLoader("xob", new BytesResourceLoader("MeshObject", VObjectResource::TYPE_ID));
        VObjectResource* boat = manager->GetVObject("boat.xob", VOBJ_ASYNC);
        ASSERT_TRUE(boat);
        for (int i = 0; i < 2000 && manager->GetNumLoadingObjects() > 0; ++i) {
            ResourceInfo info;
            manager->GetInfo(info);
            if (info.loadedQueue)
                engine->UpdateFrame(true);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(manager->GetNumLoadingObjects(), 0u);
        auto* bytes = static_cast<BytesResource*>(boat);
        ASSERT_TRUE(bytes->GetData());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->GetData()), bytes->GetSize()), "keel");
        boat->Release();
    }
    EXPECT_EQ(g_pResources, nullptr);
    delete fs;
}

// The same road through the window shell: the engine creates the manager in
// its second Create step and its frame applies what the loader thread read.
TEST(ResourceFrame, WindowShellFrameAppliesBackgroundLoads)
{
    plat::SetHeadless(true);
    TempFolder root;
    fsfix::Write(root / "profile/vhsettings.xml",
                 "<config version=\"1.0\"><video screenwidth=\"1280\" screenheight=\"720\"/></config>\n");
    fsfix::Write(root / "data/boat.xob", "keel");
    WinEngine* engine = CreateWinEngine(CStr("Quellar test"), CStr("-nosound"), nullptr, false);
    ASSERT_TRUE(engine);
    ASSERT_EQ(1u, engine->Create(nullptr, CStr("vhsettings.xml"), CStr((root / "profile").c_str())));
    ASSERT_EQ(1, engine->Create(0, 1280, 720, true));
    // Objects are read through the current file system; one is made here
    // when the engine's own is not it.
    FileSystem* own = GetFileSystem() ? nullptr : CreateFileSystem((root / "profile").c_str(), false);
    ASSERT_TRUE(GetFileSystem());
    ASSERT_TRUE(static_cast<IFileSystem*>(GetFileSystem())->Add((root / "data").c_str(), 0, "data", 0));

    auto* manager = static_cast<IResourceManager*>(engine->GetResourceManager());
    ASSERT_TRUE(manager);
    manager->SetName("the engine's");
    ASSERT_NE(g_pResources, nullptr);
    EXPECT_STREQ(g_pResources->GetName().cstr(), "the engine's");
    // Bytes, not a model: the byte resource reads "xob" files here.
    manager->UnregisterResourceLoader(manager->FindResourceLoader("xob"));
    manager->RegisterResourceLoader("xob", new BytesResourceLoader("MeshObject", VObjectResource::TYPE_ID));
    VObjectResource* boat = g_pResources->GetVObject("boat.xob", VOBJ_ASYNC);
    ASSERT_TRUE(boat);
    auto* bytes = static_cast<BytesResource*>(boat);
    for (int i = 0; i < 2000 && manager->GetNumLoadingObjects() > 0; ++i) {
        ResourceInfo info;
        manager->GetInfo(info);
        if (!info.loadedQueue) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        EXPECT_EQ(bytes->GetData(), nullptr); // loaded, not yet applied
        engine->UpdateFrame(false);
    }
    EXPECT_EQ(manager->GetNumLoadingObjects(), 0u);
    ASSERT_TRUE(bytes->GetData());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->GetData()), bytes->GetSize()), "keel");
    EXPECT_EQ(bytes->GetLoadThread(), manager->GetLoaderThread()->GetThreadId());
    EXPECT_NE(bytes->GetLoadThread(), GetMainThreadId());
    boat->Release();
    engine->Destroy();
    EXPECT_EQ(g_pResources, nullptr);
    delete own;
}
