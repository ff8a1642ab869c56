#include "ZeveDed/StrategyMap/MapFrameStats.h"

#include <set>

#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "render/qlr_renderer.h"

namespace strategymap {

namespace {

// Enough for the map's meshes in one frame.
constexpr size_t SnapshotCapacity = 4096;

plat::gfx9::Device* HeadlessDevice()
{
    return qlr::g_pRender ? qlr::g_pRender->GetDXDevice() : nullptr;
}

std::uint64_t DrawCalls(const plat::gfx9::Device& device)
{
    using plat::gfx9::Call;
    return device.GetCallCount(Call::DrawPrimitive) + device.GetCallCount(Call::DrawIndexedPrimitive) +
           device.GetCallCount(Call::DrawPrimitiveUP) + device.GetCallCount(Call::DrawIndexedPrimitiveUP);
}

} // namespace

void MapFrameStats::Begin()
{
    m_start = std::chrono::steady_clock::now();
    plat::gfx9::Device* device = HeadlessDevice();
    m_recording = device != nullptr;
    if (!device)
        return;
    device->SetSnapshotCapacity(SnapshotCapacity);
    m_drawsBefore = DrawCalls(*device);
    m_primitivesBefore = device->GetCounters().primitives;
}

void MapFrameStats::End()
{
    milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    plat::gfx9::Device* device = HeadlessDevice();
    if (!m_recording || !device)
        return;
    m_recording = false;
    draws = DrawCalls(*device) - m_drawsBefore;
    primitives = device->GetCounters().primitives - m_primitivesBefore;
    std::set<std::uint32_t> read;
    for (const plat::gfx9::DrawSnapshot* draw : device->GetSnapshots()) {
        if (draw->indexBuffer)
            read.insert(draw->indexBuffer);
        for (const plat::gfx9::StreamSnapshot& stream : draw->streams)
            if (stream.buffer && stream.buffer != 0xFFFFFFFFu)
                read.insert(stream.buffer);
    }
    buffers = std::uint32_t(read.size());
    device->SetSnapshotCapacity(0);
}

} // namespace strategymap
