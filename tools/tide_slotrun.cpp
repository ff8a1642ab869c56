// Runs a slot building of rows made in memory, headless: its hangar holds a
// ramp bay (bay 0) and a lift bay (bay 1); a Roridu leaves through the ramp
// and a Rizir through the lift, both are serviced by the building, then both
// ask their side to dock and come back in, the aircraft's docking announced
// before the vehicle's. Then a command centre is captured by another side
// and built for it: the island's slot building changes hands and a ruin
// starts its construction for the new side. Last, a hangar of 16 bays runs
// deployments and dockings and its frames are timed. Prints one line for
// each step; exits 1 when a step does not happen.
// Usage: tide_slotrun
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/CommandCenter.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/SlotBuilding.h"
#include "ZeveDed/Entities/StandIns/Door2.h"
#include "ZeveDed/Entities/StandIns/EntityBasic.h"
#include "ZeveDed/Entities/StandIns/Hangar.h"
#include "ZeveDed/Entities/StandIns/StandInIslandBuildingServices.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "datalib/DataTemplateStore.h"
#include "support/template_rows.h"
#include "tide_runsession.h"

namespace {

using Clock = std::chrono::steady_clock;
using game::HangarBay;

constexpr float kTick = 0.1f;
constexpr int kContent = 900;
// The crowd: two hangars of 8 bays (a set answers for its first 9 bays).
constexpr int kCrowdContent = 901;
constexpr int kCrowdHangars = 2;
constexpr int kCrowdSetBays = 8;
constexpr int kCrowdBays = kCrowdHangars * kCrowdSetBays;
constexpr int kCrowdFrames = 200;
constexpr int kRizirEntity = 1201;
constexpr int kRoriduEntity = 1202;

// The rows of the run: the difficulty constants, a Rizir and a Roridu, the
// slot building's and the command centre's buildings, a ramp bay and a lift
// bay (content 900) and two sets of 8 bays, lifts and ramps in turn
// (contents 901 and 902).
std::map<std::string, Rows> RunRows()
{
    const Columns bay = {{"DoorSpeed", 1.0f},        {"IdleOnDock", 1.0f}, {"IdleOnDeploy", 1.0f},
                         {"IdleBeforeDeploy", 0.5f}, {"CarrierSlot", -1.0f}};
    Rows content;
    auto add = [&](int id, int item, int of, int order, float zLimit) {
        Columns columns = bay;
        columns["Item"] = float(item);
        columns["Content"] = float(of);
        columns["Order"] = float(order);
        if (zLimit > 0.0f)
            columns["ZLimit"] = zLimit;
        content[id] = columns;
    };
    add(1, 3213, kContent, 0, 10.0f);
    add(2, 3212, kContent, 1, 0.0f);
    for (int i = 0; i < kCrowdBays; ++i)
        add(10 + i, i % 2 ? 3213 : 3212, kCrowdContent + i / kCrowdSetBays, i % kCrowdSetBays,
            i % 2 ? 10.0f : 0.0f);
    const Columns health = {{"BaseHP", 100.0f}, {"PlayerHP", 100.0f}};
    auto style = [&](int entity, const char* key, float id) {
        Columns columns = health;
        columns["Entity"] = float(entity);
        columns[key] = id;
        return columns;
    };
    const Columns site = {{"BuildSpeed", 0.05f}, {"DT1", 1.0f}, {"DT2", 1.0f}, {"DT3", 1.0f}};
    Columns slotRow = site, centreRow = site;
    slotRow["Type"] = 2.0f;
    centreRow["Type"] = 1.0f;
    centreRow["BuildRangeMin"] = 2.0f;
    centreRow["BuildRangeMax"] = 10.0f;
    return {{"Constant",
             {{4368, {{"FloatValue", 1.0f}}},
              {4369, {{"FloatValue", 1.0f}}},
              {4370, {{"FloatValue", 1.0f}}},
              {4371, {{"FloatValue", 1.0f}}}}},
            {"Entity",
             {{kRizirEntity, {{"DefaultStyle", 2101}}},
              {kRoriduEntity, {{"DefaultStyle", 2102}}},
              {game::SlotBuilding::TemplateList, {{"DefaultStyle", 51}}},
              {game::CommandCenter::TemplateList, {{"DefaultStyle", 31}}}}},
            {"EntityStyle",
             {{2101, style(kRizirEntity, "IDVehicle", 1301)},
              {2102, style(kRoriduEntity, "IDVehicle", 1302)},
              {51, style(game::SlotBuilding::TemplateList, "IDBuilding", 8)},
              {31, style(game::CommandCenter::TemplateList, "IDBuilding", 6)}}},
            {"Vehicle", {{1301, {{"AirVehicle_id", 1401}}}, {1302, {{"GroundVehicle_id", 1402}}}}},
            {"AirVehicle",
             {{1401, {{"Speed", 10.0f}, {"Hoovering", 16.0f}, {"GearOut", 4.0f}, {"GearIn", 8.0f},
                      {"MinElevation", 2.0f}, {"MaxElevation", 100.0f}, {"ElevationWarning", 3.0f}}}}},
            {"GroundVehicle", {{1402, {{"WaterSail", 40.0f}}}}},
            {"BuildingType", {{1, {}}, {2, {}}}},
            {"Building", {{8, slotRow}, {6, centreRow}}},
            {"Item", {{3212, {}}, {3213, {}}}},
            {"Content", {{kContent, {}}, {kCrowdContent, {}}, {kCrowdContent + 1, {}}}},
            {"EntityContent", content}};
}

// The session of the run: the run's player is side 1, whose carrier is none,
// its enemy side 2; the water stands 10 units up.
class RunGame : public tiderun::RunSession {
public:
    game::UnitOwner* GetPlayerByNumber(int number) override
    {
        return number == 1 ? player : number == 2 ? enemy : nullptr;
    }
    game::UnitOwner* FindPlayerById(unsigned id) override { return GetPlayerByNumber(int(id)); }
    game::UnitOwner* FindPlayerByObject(const void* object) override
    {
        for (VHPlayer* side : {player, enemy})
            if (side && object && side->GetScriptObject() == object)
                return side;
        return nullptr;
    }
    game::UnitOwner* GetControlledOwner() override { return player; }
    bool GetWaterLevel(float& level) override
    {
        level = 10.0f;
        return true;
    }
    VHPlayer* player = nullptr;
    VHPlayer* enemy = nullptr;
};

// The hangar of the run: the bays' game events are noted in order.
class RunHangar : public game::Hangar {
public:
    RunHangar() : Hangar(nullptr, nullptr) {}
    void CallOnGameEvent(const char* event) override
    {
        events.push_back(event);
        Hangar::CallOnGameEvent(event);
    }
    std::vector<std::string> events;
};

class RunRizir : public game::Rizir {
public:
    RunRizir() : Rizir(nullptr, nullptr) {}
    int GetTemplateListId() override { return kRizirEntity; }
};

class RunRoridu : public game::Roridu {
public:
    RunRoridu() : Roridu(nullptr, nullptr) {}
    int GetTemplateListId() override { return kRoriduEntity; }
};

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// A hangar with a door of its own for every bay row of the content, its
// doors facing +x at the building.
struct HangarRig {
    std::unique_ptr<RunHangar> hangar = std::make_unique<RunHangar>();
    std::vector<std::unique_ptr<game::Door2>> doors;

    HangarRig(int content, int firstRow, int rows)
    {
        for (int i = 0; i < rows; ++i) {
            doors.push_back(std::make_unique<game::Door2>(nullptr, nullptr));
            doors.back()->m_contentRowId = firstRow + i;
            doors.back()->SetOrigin(qlr::Vector3(100.0f * float(i), 0.0f, 0.0f));
            hangar->AddDoor(doors.back().get());
        }
        hangar->BuildBays(content);
    }
    game::HangarBays& Bays() { return *hangar->GetHangarBays(); }
    // Ticks until the bay is in the state; the ticks taken, -1 after 60 s.
    int TickUntil(int bay, int state)
    {
        for (int ticks = 0; ticks < 600; ++ticks) {
            if (Bays().GetBay(bay)->GetState() == state)
                return ticks;
            hangar->Tick(kTick);
        }
        return -1;
    }
};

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
    RunGame game;
    game.world = &world;
    VHPlayer side(1, "Me");
    side.SetControlled(true);
    int sideToken = 0;
    side.SetScriptObject(reinterpret_cast<qlr::Instance*>(&sideToken));
    game.player = &side;
    VHPlayer other(2, "Enemy");
    int otherToken = 0;
    other.SetScriptObject(reinterpret_cast<qlr::Instance*>(&otherToken));
    game.enemy = &other;
    auto& island = static_cast<game::StandInIslandBuildingServices&>(game::IslandBuildingServices::Get());

    // The slot building and its hangar: a ramp (bay 0) and a lift (bay 1).
    auto slot = tiderun::SpawnOutsideLists<game::SlotBuilding>(world, nullptr, nullptr);
    HangarRig rig(kContent, 1, 2);
    slot->AddHangar(rig.hangar.get());
    game::HangarBays& bays = rig.Bays();
    if (bays.GetBayCount() != 2 || !bays.GetBay(0)->IsRamp() || !bays.GetBay(1)->IsLift()) {
        std::printf("slot run: content %d made no ramp and lift bays\n", kContent);
        return 1;
    }
    auto roridu = MakeUnit<RunRoridu>(world, qlr::Vector3(0.0f, 0.0f, 0.0f));
    auto rizir = MakeUnit<RunRizir>(world, qlr::Vector3(100.0f, 0.0f, 0.0f));

    // Out through the ramp and through the lift.
    bays.BeginDeploy(0, roridu.get());
    const int rampTicks = rig.TickUntil(0, HangarBay::StateDeployed);
    bays.BeginDeploy(1, rizir.get());
    const int liftTicks = rig.TickUntil(1, HangarBay::StateDeployed);
    const std::vector<game::InteractiveEntity*> serviced = slot->GetServicedUnits();
    if (rampTicks < 0 || liftTicks < 0 || serviced.size() != 2 || roridu->m_servicingBuilding.Get() != slot.get() ||
        rizir->m_servicingBuilding.Get() != slot.get()) {
        std::printf("slot run: the units did not leave through their bays (ramp %d, lift %d, serviced %zu)\n",
                    rampTicks, liftTicks, serviced.size());
        return 1;
    }
    std::printf("slot deploy: a Roridu through the ramp bay in %d ticks, a Rizir through the lift bay in %d ticks "
                "(%s); the building services both\n",
                rampTicks, liftTicks, Joined(rig.hangar->events).c_str());
    rig.hangar->events.clear();

    // Back in: the Rizir is drawn in through the lift first; then the
    // Roridu asks its side, which sends it to the building that services
    // it, and it comes in over the ramp.
    rizir->SetOrigin(qlr::Vector3(160.0f, 0.0f, 0.0f));
    const bool liftTaken = bays.BeginDock(1, rizir.get());
    int ticks = rig.TickUntil(1, HangarBay::StateHeld);
    side.RequestDock(roridu.get());
    const bool rampTaken = bays.GetBay(0)->GetUnit() == roridu.get();
    const int rampDockTicks = rig.TickUntil(0, HangarBay::StateHeld);
    const std::vector<std::string> dockEvents = rig.hangar->events;
    if (!liftTaken || !rampTaken || ticks < 0 || rampDockTicks < 0 ||
        dockEvents != std::vector<std::string>{"rizirdock", "roridudock"} || !slot->GetServicedUnits().empty()) {
        std::printf("slot run: the units did not dock back in order (lift %d, ramp %d: %s)\n", ticks, rampDockTicks,
                    Joined(dockEvents).c_str());
        return 1;
    }
    ticks += rampDockTicks;
    std::printf("slot dock: the Rizir through the lift and the Roridu at its side's request, %s in %d ticks; "
                "the building services none\n",
                Joined(dockEvents).c_str(), ticks);
    bays.EmptyBay(0);
    bays.EmptyBay(1);

    // The command centre is captured and built for side 2: the island's
    // buildings go with it.
    qlr::Instance* enemy = other.GetScriptObject();
    auto centre = tiderun::SpawnOutsideLists<game::CommandCenter>(world, nullptr, nullptr);
    auto ruin = tiderun::SpawnOutsideLists<game::SlotBuilding>(world, nullptr, nullptr);
    ruin->ResetToSite();
    slot->SetPlayer(side.GetScriptObject());
    island.trackedBuildings = {centre.get(), slot.get(), ruin.get()};
    island.commandCenter = centre.get();
    centre->OnHacked(enemy, true);
    centre->OnBuilt(enemy, true);
    centre->AnnounceCapture();
    const bool handed = centre->GetPlayer() == enemy && slot->GetPlayer() == enemy;
    const bool building = ruin->GetPendingOwner() == enemy && !ruin->IsConstructionSite();
    if (!handed || !building) {
        std::printf("slot run: the captured centre did not hand its island over (standing %d, site %d)\n",
                    int(handed), int(building));
        return 1;
    }
    std::printf("command centre: captured for side 2, the slot building handed over, the ruin under "
                "construction for side 2 (state %u)\n",
                unsigned(ruin->GetState()));
    island.trackedBuildings.clear();
    island.commandCenter = nullptr;

    // 16 bays: lifts and ramps in turn deploy and dock units, timed.
    std::vector<std::unique_ptr<HangarRig>> crowd;
    for (int h = 0; h < kCrowdHangars; ++h) {
        crowd.push_back(std::make_unique<HangarRig>(kCrowdContent + h, 10 + h * kCrowdSetBays, kCrowdSetBays));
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
            rig->hangar->Tick(kTick);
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
    roridu->BeforeDelete();
    rizir->BeforeDelete();
    return 0;
}
