// The resource manager as an engine module: inserted into the engine, it
// reads its settings and applies finished loads in the engine's frame.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../core/engine_fixture.h"
#include "../files/fs_fixture.h"
#include "core/qlr_thread.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "resources/qlr_resourcemanager.h"
#include "resources/qlr_vobjectstandin.h"

using namespace qlr;

TEST(ResourceFrame, EngineFrameAppliesBackgroundLoads)
{
    Timer::Init();
    SetMainThread();
    fsfix::TempDir root;
    FileSystem* fs = CreateFileSystem((root / "profile").c_str(), false);
    ASSERT_TRUE(fs);
    fsfix::Write(root / "data/boat.xob", "keel");
    ASSERT_TRUE(static_cast<IFileSystem*>(fs)->Add((root / "data").c_str(), 0, "data", 0));
    {
        std::unique_ptr<TestEngine, EngineDeleter> engine(new TestEngine());
        auto* manager = new IResourceManager();
        ASSERT_TRUE(engine->InsertModule(manager));
        EXPECT_EQ(g_pResources, manager);
        EXPECT_EQ(engine->GetResourceManager(), manager);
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
        auto* standIn = static_cast<StandInVObject*>(boat);
        ASSERT_TRUE(standIn->GetData());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(standIn->GetData()), standIn->GetSize()), "keel");
        boat->Release();
    }
    EXPECT_EQ(g_pResources, nullptr);
    delete fs;
}
