// Runs a ruin of the data root's templates through its construction,
// headless: the building (style 2011) is placed as a ruin, the scripts'
// Build asks for it on behalf of a side, and the session runs its frames
// under the game's time warp (the data's TIME_WARP_SPEED) until it stands.
// The three real-time stages around the strategic one keep their seconds;
// the strategic stage, BuildSpeed minutes of strategic time, passes that
// many times faster. Prints one line; exits 1 when a step does not happen.
// Usage: tide_buildingrun [data root] (the build's tidegame/ folder by default)
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Shell/BuildingServices.h"
#include "common/qlr_staticbuffer.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "script/qlr_scriptcontext.h"
#include "standins/StandInBuildingServices.h"
#include "support/bench_world.h"
#include "tide_buildstages.h"
#include "tide_runsession.h"
#include "world/qlr_entitydef.h"
#include "world/qlr_entitysource.h"

namespace {

constexpr int kDepotList = 1108;
constexpr int kDepotStyle = 2011;
constexpr int kTimeWarpConstant = 3246;
constexpr float kFrame = 0.05f;

// The game of the run: the neutral side and the builder's, and the
// strategic time step of a frame: the world's slice, times the warp factor
// while the time warp runs.
class RunGame : public tiderun::RunSession {
public:
    game::UnitOwner* GetPlayerByNumber(int number) override
    {
        return number == 0 ? &neutral : (number == 1 ? &builder : nullptr);
    }
    game::UnitOwner* FindPlayerById(unsigned id) override
    {
        return id == 1 ? &builder : (id == 0 ? &neutral : nullptr);
    }
    game::UnitOwner* FindPlayerByObject(const void* object) override
    {
        if (object == builder.GetOwnerObject())
            return &builder;
        return object == neutral.GetOwnerObject() ? &neutral : nullptr;
    }
    game::UnitOwner* GetControlledOwner() override { return &builder; }
    float GetStrategicTimeStep() override { return kFrame * (warping ? warp : 1.0f); }
    void ReportBuildFailure(int code) override { failures.push_back(code); }

    tiderun::RunOwner neutral{0, false};
    tiderun::RunOwner builder{1, true};
    bool warping = false;
    float warp = 1.0f;
    std::vector<int> failures;
};

// The depot of the run's entity row, counting what it is told when built.
class RunDepot : public game::Building {
public:
    RunDepot() : Building(nullptr, nullptr) {}
    int GetTemplateListId() override { return kDepotList; }
    void OnBuilt(qlr::Instance* player, bool notify) override
    {
        ++built;
        Building::OnBuilt(player, notify);
    }
    int built = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : TIDEGAME_DIR;
    const std::unique_ptr<qlr::StaticBuffer> pool = tiderun::UseScriptPool();
    std::unique_ptr<DataTemplateStore> store = tiderun::LoadStore(root, "building run");
    if (!store)
        return 1;
    const CConstantTemplate* warpRow =
        store->GetConstantList() ? store->GetConstantList()->GetById(kTimeWarpConstant) : nullptr;
    BenchWorld world;
    RunGame game;
    game.world = &world;
    game.warp = warpRow ? warpRow->FloatValue : 1.0f;
    gamestandins::StandInBuildingServices services;
    SetBuildingServices(&services);

    // The ruin as the world's file places it: of the neutral side, its
    // style given, spawned as a wreck.
    qlr::EntityDef def(qlr::CStr("Generic"), nullptr, false);
    for (const char* name : {"player", "style", "spawn"}) {
        qlr::EntityDef::Key key;
        key.name = name;
        key.type = qlr::VT_INT;
        def.AddKey(key);
    }
    qlr::RWEntitySource source(&def, qlr::CStr("Depot"));
    const std::string style = std::to_string(kDepotStyle);
    const char* pairs[] = {"player", "-1", "style", style.c_str(), "spawn", "2"};
    source.SetKeys(3, pairs);
    auto depot = std::make_unique<RunDepot>();
    depot->InitFromSource(&source);
    const CBuildingTemplate* row = depot->GetBuildingRow();
    if (!depot->GetStyleInfo() || depot->GetStyleInfo()->id != kDepotStyle || !row ||
        depot->GetState() != game::Building::Ruin) {
        std::printf("building run: style %d made no ruin with a building row\n", kDepotStyle);
        return 1;
    }

    // The scripts' Build on behalf of the builder runs with the session's
    // deferred calls; the time warp runs from then on.
    depot->Build(game.builder.GetOwnerObject());
    game.deferred.Execute();
    game.warping = true;
    tiderun::BuildStages stages;
    double clock = 1000.0;
    for (int i = 0; i < 4000 && depot->GetState() != game::Building::Standing; ++i) {
        stages.Count(depot->GetState(), double(game.GetStrategicTimeStep()));
        clock += kFrame * 1000.0;
        world.UpdateTimer(kFrame, clock);
        depot->EOnFrame(nullptr, 0);
        game.deferred.Execute();
    }
    game.warping = false;
    const bool ownedByBuilder = depot->GetPlayer() == game.builder.GetOwnerObject();
    // The real-time stages last 3, 2, 2 and 3 s whatever the warp; the
    // strategic one BuildSpeed minutes over the warp factor.
    const bool timed = stages.Timed(kFrame, row->BuildSpeed, game.warp);
    if (depot->GetState() != game::Building::Standing || !timed || depot->built != 1 || !ownedByBuilder ||
        !game.failures.empty()) {
        std::printf("building run: the ruin was not built through its timed stages (state %u, %zu stages, built %d, "
                    "owner %s, %zu failures, timed %d)\n",
                    depot->GetState(), stages.Stages().size(), depot->built,
                    ownedByBuilder ? "the builder" : "another", game.failures.size(), int(timed));
        return 1;
    }
    double seconds[5] = {};
    for (std::size_t i = 0; i < 5; ++i)
        seconds[i] = tiderun::BuildStages::Seconds(stages.Stages()[i], kFrame);
    std::printf("building run: ruin of style %d built for its side under time warp %g through stages 3 4 5 6 7 in "
                "%.1f %.1f %.1f %.1f %.1f s (BuildSpeed %g minutes of strategic time); standing, built once\n",
                kDepotStyle, double(game.warp), seconds[0], seconds[1], seconds[2], seconds[3], seconds[4],
                double(row->BuildSpeed));
    depot->BeforeDelete();
    depot.reset();
    SetBuildingServices(nullptr);
    game::EntityTemplateDescriptor::ForgetAll();
    return 0;
}
