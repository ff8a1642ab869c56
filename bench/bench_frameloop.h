// Shared by the benchmarks that draw one frame through a material class on
// the headless device: the renderer and material system, the world the
// class is driven in (its objects are the tests' fake objects), the draw
// count of the device, the timed loop that reports draws per frame, and the
// program that times a frame drawn instanced against one drawn an entry at
// a time.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bench_common.h"

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "materials/fake_world.h"
#include "plat_gfx9.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "support/render_fixture.h"

// The frame's device, material system and world. A frame built on it
// begins the scene once its own set-up is done.
struct BenchFrameBase {
    render_fixture::FakeEngine engine;
    qlr::StaticBuffer* pool = qlr::CreateStaticBuffer(1 << 20, qlr::SBF_THREADSAFE);
    qlr::IRenderer* renderer = nullptr;
    qlr::IMaterialSystem* system = nullptr;
    fake_world::FakeWorld world;

    BenchFrameBase()
    {
        qlr::g_pStatic = pool;
        qlr::SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        renderer = render_fixture::NewRenderer();
        system = new qlr::IMaterialSystem(renderer);
    }

    void BeginScene() { renderer->GetDXDevice()->BeginScene(); }

    uint64_t Draws() const { return renderer->GetDXDevice()->GetCallCount(plat::gfx9::Call::DrawIndexedPrimitive); }
};

// Times `drawFrame` once an iteration and counts the device's draw calls
// per frame.
template <class DrawFrame>
void TimeFrames(benchmark::State& state, const BenchFrameBase& frame, DrawFrame&& drawFrame)
{
    const uint64_t before = frame.Draws();
    for (auto _ : state)
        drawFrame();
    state.counters["draws_per_frame"] = double(frame.Draws() - before) / double(state.iterations());
}

// Runs "<name>/instanced" (Frame::Instanced) and "<name>/onebyone"
// (Frame::OneByOne) over one Frame, made on first use and kept for the
// process, then prints the instanced frame's time over the other's under
// `label`. The whole of a benchmark program's main.
template <class Frame>
int RunInstancedAgainstOneByOne(int argc, char** argv, const std::string& name, const std::string& label)
{
    auto get = []() -> Frame& {
        static Frame* frame = new Frame();
        return *frame;
    };
    KeepFreedMemory();
    benchmark::RegisterBenchmark((name + "/instanced").c_str(), [get](benchmark::State& state) {
        Frame& f = get();
        TimeFrames(state, f, [&f] { f.Instanced(); });
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "/onebyone").c_str(), [get](benchmark::State& state) {
        Frame& f = get();
        TimeFrames(state, f, [&f] { f.OneByOne(); });
    })->Unit(benchmark::kMicrosecond);
    const std::vector<RatioPair> pairs = {{label, name + "/instanced", name + "/onebyone"}};
    RatioReporter reporter;
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    benchmark::Shutdown();
    return 0;
}
