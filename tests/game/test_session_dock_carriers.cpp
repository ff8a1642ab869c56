// The test world's carriers in a started game: each side's carrier comes
// from its record at its dock point as the world loads, its record placed
// there on the map, and it is still there after the world's first seconds,
// its hull body made where it stands (a carrier switched on stands where
// its record is on the map).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/CarrierGameServices.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/NavalBasic.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "physicsapi/qlr_physics.h"
#include "support/fs_fixture.h"
#include "support/game_root_copy.h"
#include "support/game_start.h"
#include "support/log_capture.h"

namespace {

class DockedCarriers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test world with a dock point for each side in place of its
        // own Flagship: the sides' carriers come from their records there.
        const std::string world = data.root + "/worlds/Test.ent";
        std::string text = fsfix::ReadFileText(world);
        const std::string flagship = "$ent Carrier Flagship {\n coords \"0 160 0\"\n player \"0\"\n}\n";
        const size_t at = text.find(flagship);
        ASSERT_NE(at, std::string::npos) << "the test world's Flagship";
        text.replace(at, flagship.size(),
                     "$ent DockPoint {\n coords \"0 160 0\"\n player \"0\"\n carrier \"Flagship\"\n}\n"
                     "$ent DockPoint {\n coords \"2400 2400 0\"\n angle \"225\"\n player \"1\"\n}\n");
        fsfix::Write(world, text);
        ASSERT_TRUE(started.Create(data.root, "Test.ent -nosplash -nowaitres 1 -seed 7 -timeslice 16.667"))
            << started.Message();
        log.emplace();
        ASSERT_TRUE(started.RunStartupSequence());
        game = dynamic_cast<CGame*>(GetGame());
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override { GetGameConstants() = GameConstants(); }
    game::Carrier* CarrierOf(const char* side) const
    {
        VHPlayer* player = game->FindPlayerByName(side);
        const game::EntityBasic* record = player ? player->GetAssembly(0) : nullptr;
        return record ? dynamic_cast<game::Carrier*>(record->GetEntity()) : nullptr;
    }

    GameRootCopy data;
    std::optional<LogCapture> log;
    InProcessGame started;
    CGame* game = nullptr;
};

} // namespace

TEST_F(DockedCarriers, EachSidesCarrierStaysAtItsDockPointOverTheFirstSeconds)
{
    struct Dock {
        const char* side;
        float x, y;
    };
    // The test world's dock points of the two sides.
    const Dock docks[] = {{"Me", 0.0f, 160.0f}, {"Enemy", 2400.0f, 2400.0f}};
    for (int frame = 0; frame < 150; ++frame) {
        started.Api().UpdateStateMachine();
        for (const Dock& dock : docks) {
            game::Carrier* carrier = CarrierOf(dock.side);
            ASSERT_NE(carrier, nullptr) << dock.side << " at frame " << frame;
            const qlr::Vector3 at = carrier->GetOrigin();
            ASSERT_LT(std::hypot(at.x - dock.x, at.y - dock.y), 40.0f)
                << dock.side << "'s carrier at frame " << frame << ": (" << at.x << ", " << at.y << ")";
        }
    }
    for (const Dock& dock : docks)
        EXPECT_NE(CarrierOf(dock.side)->GetPhysics(), nullptr) << dock.side << "'s carrier has its hull body";
}

// The running game answers the carrier's island and dock point questions:
// the loaded island behind its strategy-world entity, a side's own dock
// point nearest to a map point (never another side's; any for no side),
// and each record placed at its dock point as its carrier spawned stands
// there on the map, turned as the dock point is.
TEST_F(DockedCarriers, TheGameFindsEachSidesDockPointAndItsRecordStandsThere)
{
    started.Api().UpdateStateMachine();
    game::CarrierGameServices& services = game::CarrierGameServices::Get();
    VHPlayer* me = game->FindPlayerByName("Me");
    VHPlayer* enemy = game->FindPlayerByName("Enemy");
    ASSERT_NE(me, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(game->GetCurrentIsland(), nullptr);
    qlr::Instance* island = services.GetGameCurrentIsland();
    ASSERT_NE(island, nullptr) << "the loaded island's entity";
    EXPECT_EQ(services.GetIslandArea(island), game->GetCurrentIsland()->GetArea());
    EXPECT_EQ(services.GetIsland(game->GetCurrentIsland()->GetArea()), island);
    EXPECT_EQ(services.GetIslandArea(nullptr), -1);
    EXPECT_TRUE(services.IsControlledPlayer(me));
    EXPECT_FALSE(services.IsControlledPlayer(enemy));

    const auto map = [&](float x, float y) { return game->Action2Strategy(qlr::Vector3(x, y, 0.0f)); };
    struct Case {
        const char* what;
        game::UnitOwner* side;
        qlr::Vector3 near;
        float x, y;
    };
    const Case cases[] = {
        {"own, near it", me, map(0.0f, 100.0f), 0.0f, 160.0f},
        {"own, at the other side's", me, map(2400.0f, 2400.0f), 0.0f, 160.0f},
        {"the other side's own", enemy, map(0.0f, 160.0f), 2400.0f, 2400.0f},
        {"any side's", nullptr, map(2000.0f, 2000.0f), 2400.0f, 2400.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* dock = dynamic_cast<qlr::Entity*>(services.FindDockPoint(island, c.side, c.near));
        ASSERT_NE(dock, nullptr);
        EXPECT_NEAR(dock->GetOrigin().x, c.x, 0.01f);
        EXPECT_NEAR(dock->GetOrigin().y, c.y, 0.01f);
    }
    EXPECT_EQ(services.FindDockPoint(nullptr, me, map(0.0f, 0.0f)), nullptr) << "no island";
    EXPECT_STREQ(services.GetDockPointName(nullptr), "");

    const struct {
        VHPlayer* side;
        float x, y, heading;
    } docked[] = {{me, 0.0f, 160.0f, 0.0f}, {enemy, 2400.0f, 2400.0f, 225.0f}};
    for (const auto& side : docked) {
        SCOPED_TRACE(side.side->GetName());
        auto* record = dynamic_cast<game::NavalBasic*>(side.side->GetAssembly(0));
        ASSERT_NE(record, nullptr);
        EXPECT_LT((record->GetCenter() - map(side.x, side.y)).Length(), 0.001f);
        EXPECT_NEAR(record->GetMapHeading(), side.heading, 0.01f);
    }
}
