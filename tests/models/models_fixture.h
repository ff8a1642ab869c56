// Set-up of the animation tests: the engine's script context over a scratch
// file system (from the script API fixture) with the animation system made
// current, files written into the data folder, and a resource manager on
// demand.
#pragma once
#include <chrono>
#include <thread>

#include "core/qlr_thread.h"
#include "core/qlr_timer.h"
#include "models/qlr_animationsystem.h"
#include "resources/qlr_resourcemanager.h"
#include "scriptapi/scriptapi_fixture.h"
#include "support/fs_fixture.h"

namespace qlr_test {

class AnimTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        Timer::Init();
        SetMainThread();
        statBefore = MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS);
        system = new AnimationSystem();
        system->SetCurrent();
    }
    void TearDown() override
    {
        delete manager;
        manager = nullptr;
        delete system;
        EXPECT_EQ(g_pAnimationSystem, nullptr);
        EXPECT_EQ(MemoryManager::GetUsage(MEMUSAGE_ANIMATIONS), statBefore); // balanced
        ScriptAPITest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { fsfix::Write(folder.File("data/" + name), text); }
    void WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        fsfix::WriteBytes(folder.File("data/" + name), bytes);
    }
    IResourceManager& Manager()
    {
        if (!manager) {
            manager = new IResourceManager();
            manager->SetCurrent();
        }
        return *manager;
    }
    // Waits (bounded) for the loader thread, then applies what it read.
    bool FinishLoads(uint n)
    {
        for (int i = 0; i < 2000; ++i) {
            ResourceInfo info;
            Manager().GetInfo(info);
            if (info.loadedQueue >= n && info.loadQueue == 0) {
                Manager().Update(Timer::GetTicks(), 1000);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // A skeleton file of one skeleton per entry: name, then its bones.
    void Skeletons(const std::string& body) { Write("anm/skeletons.xml", "<skeletons>" + body + "</skeletons>"); }

    AnimationSystem* system = nullptr;
    IResourceManager* manager = nullptr;
    int statBefore = 0;
};

} // namespace qlr_test
