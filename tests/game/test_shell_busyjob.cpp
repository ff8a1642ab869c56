#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "ZeveDed/Shell/QuellarAPI.h"
#include "ZeveDed/Shell/BusyJob.h"
#include "core/qlr_timer.h"
#include "support/engine_fixture.h"

namespace {
class CountingHost : public BusyJobHost {
public:
    int pumps = 0, frames = 0, begins = 0, ends = 0, animations = 0, resourceUpdates = 0;
    unsigned loading = 0;
    bool PumpMessages() override { return ++pumps > 0; }
    void RequestQuit() override {}
    void BeginLoad() override { ++begins; }
    void EndLoad() override { ++ends; }
    void BeginLoadingAnimation() override { ++animations; }
    void EndLoadingAnimation() override {}
    void UpdateLoadingAnimation(float) override {}
    void RenderBusyFrame() override { ++frames; }
    unsigned GetNumLoadingObjects() override { return loading ? loading-- : 0; }
    void UpdateResources(uint64_t, unsigned budget) override
    {
        EXPECT_EQ(budget, 20u);
        ++resourceUpdates;
    }
};

class QuickJob : public BusyJob {
public:
    std::atomic<int> runs{0};
    bool DoWork(void* argument) override
    {
        ++runs;
        return argument != nullptr;
    }
};

class BusyJobTest : public ::testing::Test {
protected:
    void SetUp() override { SetBusyJobHost(&host); }
    void TearDown() override { SetBusyJobHost(nullptr); }
    CountingHost host;
};
} // namespace

TEST_F(BusyJobTest, AMinimumTimeKeepsTheAnimationForTwoSeconds)
{
    QuickJob job;
    job.m_minimumMs = 2000;
    int argument = 1;
    const uint64_t start = qlr::Timer::GetTicks();
    EXPECT_TRUE(RunBusyJob(job, &argument));
    const double ms = double(qlr::Timer::GetTicks() - start) * 1000.0 / double(qlr::Timer::GetFrequency());
    EXPECT_EQ(job.runs.load(), 1);
    EXPECT_GE(job.m_elapsedMs, 2000u);
    EXPECT_GE(ms, 2000.0);
    EXPECT_EQ(host.begins, 1);
    EXPECT_EQ(host.ends, 1);
    EXPECT_EQ(host.animations, 1);
    EXPECT_EQ(host.frames, int(job.m_passes));
    // Each pass takes at least 40 ms: about 25 frames a second at most.
    EXPECT_LE(job.m_passes, 2000u / 40u + 2u);
    EXPECT_GE(job.m_passes, 2u);
    EXPECT_LE(job.m_largestStep, 50.0f);
}

TEST_F(BusyJobTest, WithoutAnimationNoFramesButResourcesAdvance)
{
    QuickJob job;
    job.m_showAnimation = false;
    job.m_minimumMs = 100;
    EXPECT_FALSE(RunBusyJob(job, nullptr));
    EXPECT_EQ(host.frames, 0);
    EXPECT_EQ(host.animations, 0);

    struct ResourceJob : ResourceBusyJob {
        bool DoWork(void*) override { return true; }
    } resources;
    resources.m_showAnimation = false;
    host.loading = 3;
    EXPECT_TRUE(RunBusyJob(resources, nullptr));
    EXPECT_GE(host.resourceUpdates, 1);
    EXPECT_EQ(host.loading, 0u);
}

namespace {
// Counts the frames the engine starts (every inserted module hears each one).
class FrameModule : public qlr::Module {
public:
    int frames = 0;
    void OnBeginFrame() override { ++frames; }
};

// The program's way of drawing while a job waits, over a test engine.
class DrawingHost : public CountingHost {
public:
    qlr::Engine* engine = nullptr;
    bool headless = false;
    void RenderBusyFrame() override
    {
        CountingHost::RenderBusyFrame();
        DrawBusyFrame(engine, headless);
    }
};
} // namespace

TEST(BusyJobFrames, FramesDrawnWhileAJobWaitsRunNoTimeStepScriptFrameOrWorldUpdate)
{
    for (const bool headless : {false, true}) {
        std::unique_ptr<TestEngine, EngineDeleter> owner(new TestEngine());
        TestEngine& engine = *owner;
        auto* module = new FrameModule();
        ASSERT_TRUE(engine.InsertModule(module));
        // The engine's own frame advances its time: what a busy frame must
        // not do.
        engine.UpdateFrame(true);
        const double time = engine.GetTime();
        ASSERT_GT(time, 0.0);
        const int framesBefore = module->frames;

        DrawingHost host;
        host.engine = &engine;
        host.headless = headless;
        SetBusyJobHost(&host);
        QuickJob job;
        job.m_minimumMs = 200;
        EXPECT_FALSE(RunBusyJob(job, nullptr));
        SetBusyJobHost(nullptr);

        ASSERT_GE(host.frames, 2) << headless;
        EXPECT_EQ(module->frames - framesBefore, headless ? 0 : host.frames) << headless;
        EXPECT_EQ(engine.GetTime(), time) << headless;
    }
}
