// Times a hangar of 16 bays of rows made in memory, headless: two hangars
// of 8 bays, lifts and ramps in turn, deploy and dock units frame after
// frame. Prints the line with the frame times; exits 1 when the bays run no
// second deployment. (The slot building's deployments, dockings and the
// command centre's capture run on the test world in tide_worldrun.)
// Usage: tide_slotrun
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "datalib/DataTemplateStore.h"
#include "support/template_rows.h"
#include "tide_hangarrig.h"
#include "tide_runsession.h"

namespace {

using Clock = std::chrono::steady_clock;
using game::HangarBay;

// The crowd: two hangars of 8 bays (a set answers for its first 9 bays).
constexpr int kCrowdContent = 901;
constexpr int kCrowdHangars = 2;
constexpr int kCrowdSetBays = 8;
constexpr int kCrowdBays = kCrowdHangars * kCrowdSetBays;
constexpr int kCrowdFrames = 200;

// The rows of the run: two sets of 8 bays, lifts and ramps in turn
// (contents 901 and 902).
std::map<std::string, Rows> RunRows()
{
    const Columns bay = {{"DoorSpeed", 1.0f},        {"IdleOnDock", 1.0f}, {"IdleOnDeploy", 1.0f},
                         {"IdleBeforeDeploy", 0.5f}, {"CarrierSlot", -1.0f}};
    Rows content;
    for (int i = 0; i < kCrowdBays; ++i) {
        Columns columns = bay;
        columns["Item"] = float(i % 2 ? 3213 : 3212);
        columns["Content"] = float(kCrowdContent + i / kCrowdSetBays);
        columns["Order"] = float(i % kCrowdSetBays);
        if (i % 2)
            columns["ZLimit"] = 10.0f;
        content[10 + i] = columns;
    }
    return {{"Item", {{3212, {}}, {3213, {}}}},
            {"Content", {{kCrowdContent, {}}, {kCrowdContent + 1, {}}}},
            {"EntityContent", content}};
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

class CrowdUnit : public game::Unit {
public:
    CrowdUnit() : Unit(nullptr, nullptr) {}
};

template <class U>
std::unique_ptr<U> MakeUnit(BenchWorld& world, const qlr::Vector3& at)
{
    auto unit = tiderun::SpawnOutsideLists<U>(world);
    unit->SetOrigin(at);
    if (!unit->GetOwner())
        unit->MakeEntityBasic(1);
    return unit;
}

} // namespace

int main()
{
    const std::unique_ptr<qlr::StaticBuffer> pool = tiderun::UseScriptPool();
    std::vector<uint8_t> cache;
    std::string error;
    if (!WriteTemplateRows(RunRows(), "slotrun", cache, &error)) {
        std::printf("slot run: the rows were refused: %s\n", error.c_str());
        return 1;
    }
    DataTemplateStore store("", cache.data(), cache.size(), "slotrun");
    BenchWorld world;
    tiderun::RunSession game;
    game.world = &world;

    // 16 bays: lifts and ramps in turn deploy and dock units, timed.
    std::vector<std::unique_ptr<tiderun::HangarRig>> crowd;
    for (int h = 0; h < kCrowdHangars; ++h) {
        crowd.push_back(std::make_unique<tiderun::HangarRig>(kCrowdContent + h, 10 + h * kCrowdSetBays, kCrowdSetBays));
        if (crowd.back()->Bays().GetBayCount() != kCrowdSetBays) {
            std::printf("slot run: content %d made %d bays, not %d\n", kCrowdContent + h,
                        crowd.back()->Bays().GetBayCount(), kCrowdSetBays);
            return 1;
        }
    }
    std::vector<std::unique_ptr<CrowdUnit>> units;
    for (int i = 0; i < kCrowdBays; ++i)
        units.push_back(MakeUnit<CrowdUnit>(world, qlr::Vector3(100.0f * float(i), 200.0f, 0.0f)));
    Clock::duration spent{};
    Clock::duration slowest{};
    int cycles = 0;
    for (int frame = 0; frame < kCrowdFrames; ++frame) {
        for (int i = 0; i < kCrowdBays; ++i) {
            game::HangarBays& set = crowd[std::size_t(i / kCrowdSetBays)]->Bays();
            const int index = i % kCrowdSetBays;
            HangarBay& bay = *set.GetBay(index);
            CrowdUnit* unit = units[std::size_t(i)].get();
            if (bay.GetState() == HangarBay::StateEmpty && !bay.GetUnit()) {
                set.BeginDeploy(index, unit);
                ++cycles;
            } else if (bay.GetState() == HangarBay::StateDeployed) {
                set.BeginDock(index, unit);
            } else if (bay.GetState() == HangarBay::StateHeld) {
                set.EmptyBay(index);
            }
        }
        const Clock::time_point t0 = Clock::now();
        for (auto& rig : crowd)
            rig->hangar->UpdateBays(tiderun::HangarRig::Tick);
        const Clock::duration took = Clock::now() - t0;
        spent += took;
        slowest = std::max(slowest, took);
    }
    if (cycles <= kCrowdBays) {
        std::printf("slot run: the 16 bays ran no second deployment\n");
        return 1;
    }
    std::printf("bay frame: %d bays, %d frames, %d deployments, frame mean %.3f ms, slowest %.3f ms\n", kCrowdBays,
                kCrowdFrames, cycles, Milliseconds(spent) / kCrowdFrames, Milliseconds(slowest));
    for (auto& unit : units)
        unit->BeforeDelete();
    return 0;
}
