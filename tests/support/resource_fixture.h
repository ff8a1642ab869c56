// The resource manager under test: a file system with a "data" mount in a
// scratch folder, its log seam captured, and a bounded wait for the loader
// thread. Shared by the resource and the texture tests.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/qlr_logseam.h"
#include "core/qlr_thread.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "resources/qlr_resourcemanager.h"
#include "support/fs_fixture.h"
#include "support/image_fixtures.h"

namespace resource_fixture {

inline std::mutex g_LogLock;
inline std::vector<std::string> g_Log;

inline void CaptureLog(int level, const char* text, void*)
{
    std::lock_guard<std::mutex> lock(g_LogLock);
    g_Log.push_back(std::to_string(level) + " " + text);
}

inline std::vector<std::string> TakeLog()
{
    std::lock_guard<std::mutex> lock(g_LogLock);
    std::vector<std::string> out;
    out.swap(g_Log);
    return out;
}

// Waits (bounded) until the loader thread has handed n requests over.
inline bool WaitForLoaded(qlr::IResourceManager& manager, qlr::uint n)
{
    for (int i = 0; i < 2000; ++i) {
        qlr::ResourceInfo info;
        manager.GetInfo(info);
        if (info.loadedQueue >= n && info.loadQueue == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Whether found is the load request expected: a data size set in the
// expected one is read in the one found; it is put back after. For a
// request no loader thread is working on.
inline bool IsSameLoad(const qlr::LoadResource* found, qlr::LoadResource* expected)
{
    if (!found || !expected)
        return false;
    const qlr::uint kept = expected->m_iDataSize;
    expected->m_iDataSize = ~found->m_iDataSize;
    const bool seen = found->m_iDataSize == expected->m_iDataSize;
    expected->m_iDataSize = kept;
    return seen;
}

struct ResourceTest : ::testing::Test {
    TempFolder root;
    qlr::FileSystem* fs = nullptr;

    void SetUp() override
    {
        qlr::Timer::Init();
        qlr::SetMainThread();
        TakeLog();
        qlr::SetLogSeamSink(CaptureLog, nullptr);
        fs = qlr::CreateFileSystem((root / "profile").c_str(), false);
        ASSERT_TRUE(fs);
        std::filesystem::create_directories(root / "data");
        ASSERT_TRUE(static_cast<qlr::IFileSystem*>(fs)->Add((root / "data").c_str(), 0, "data", 0));
    }
    void TearDown() override
    {
        delete fs;
        qlr::SetLogSeamSink(nullptr, nullptr);
    }
    void WriteData(const std::string& name, const std::string& text) { fsfix::Write(root / ("data/" + name), text); }
    void WriteData(const std::string& name, const fixtures::Bytes& bytes)
    {
        fsfix::WriteBytes(root / ("data/" + name), bytes);
    }
};

} // namespace resource_fixture
