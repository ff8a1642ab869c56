// The session-level registration as the scripts see it: the game's
// constants, the shield material variables, and the game object's natives
// that decide by themselves (the controlled player and its opponent, the
// control modes, the day time, the stand-alone island's world file and the
// world names the scripts may ask for).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/ScriptBinding.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "bridge_fixture.h"

using namespace bridge_test;

namespace {

const char* const kBindingScript = R"(
// A global the scripts declare under a constant's name is taken over.
int ECURSOR_NONE;
void Control(CGame g, int index)
{
    g.SetControlledPlayer(index);
}
void Modes(CGame g)
{
    g.ControlModeFull();
    g.ControlModeRoridu();
    g.SetDayTime(0.5);
}
int Standalone(CGame g, string name)
{
    return g.ForceStandaloneIsland(name);
}
void Custom(CGame g, string name)
{
    g.LoadCustomWorld(name);
}
)";

class ScriptBindingTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        GetGameConstants() = GameConstants();
        ASSERT_TRUE(LoadAndBind(kBindingScript)) << LogText();
    }
};

TEST_F(ScriptBindingTest, TheConstantsReadAsTheScriptsExpect)
{
    const struct {
        const char* name;
        int value;
    } cases[] = {
        {"ERADIO_UNIT_CARRIER", 0}, {"ERADIO_UNIT_RORIDU9", 11}, {"ERADIO_UNIT_9", 21},
        {"ERADIO_UNIT_CANTATTACK", 41}, {"ERADIO_CARRIER_REPAIRING", 59}, {"ERADIO_STRAT_STOCKPILESELECTED", 61},
        {"ERADIO_STRAT_CANTLEAVEVEHICLE_SPEED", 70}, {"ERADIO_TACTICS_ASSIST", 71},
        {"ERADIO_TACTICS_CONTINUE", 80}, {"ERADIO_NONE", 82}, {"ERADIO_ANY", 83}, {"ECURSOR_MAP_USE", 16},
        {"ECURSOR_NONE", 18}, {"CBB_EQUIP", 1002}, {"CBB_LAUCH_VIEWING_DRON", 1014},
        {"CBB_LAUCH_CRUISE_MISSILE", 1016}, {"ETELEACTION_MOVE", 1}, {"ETELEACTION_ENABLE", 12},
        {"EUPGRADE_ALL", 0xF0F00}, {"ERPMSGP_NONE", 0}, {"ERPMSGP_UNIT", 0}, {"ERPMSGP_MULTIPLE", 3},
        {"ECARRIER_ZONE_INVALID", 11}, {"EUNI_INIT", 4}, {"EGAMESTORAGE_OBJECTIVE", 6}, {"EPRIORITY_ULTIMATE", 3},
        {"SS_AmbientSounds", 4}, {"EIDEFLEVEL_HEAVY", 4},
    };
    for (const auto& c : cases) {
        const qlr::Variable* variable = context->GetVariable(c.name);
        ASSERT_NE(variable, nullptr) << c.name;
        EXPECT_EQ(variable->value.i, c.value) << c.name;
    }
    // Every constant is a distinct constant global.
    const auto& all = ScriptBinding::Constants();
    EXPECT_EQ(all.size(), 189u);
    std::set<std::string> names;
    for (const auto& constant : all) {
        names.insert(constant.name);
        const qlr::Variable* variable = context->GetVariable(constant.name);
        ASSERT_NE(variable, nullptr) << constant.name;
        EXPECT_EQ(variable->value.i, constant.value) << constant.name;
        if (std::string(constant.name) != "ECURSOR_NONE")
            EXPECT_TRUE(variable->IsConst()) << constant.name;
    }
    EXPECT_EQ(names.size(), 189u);
    // A module compiled later, as the game's, reads them.
    fsfix::Write(folder.File("data/scripts/later.c"),
                 "int sum;\nvoid UseConstants()\n{\n    sum = ERADIO_TACTICS_CONTINUE + CBB_EQUIP + EUPGRADE_ALL;\n}\n");
    qlr::ScriptModule* later = context->CreateModule("scripts/later.c", context, 0x10000);
    ASSERT_NE(later, nullptr);
    ASSERT_TRUE(context->CompileModule("scripts/later.c", later, true)) << LogText();
    ASSERT_NE(later->CallFunction("UseConstants"), nullptr) << LogText();
    ASSERT_NE(later->GetVariable("sum"), nullptr);
    EXPECT_EQ(later->GetVariable("sum")->value.i, 80 + 1002 + 0xF0F00);
    // The shield's material variables.
    for (const char* name : {"ShieldUV", "ShieldUV2"}) {
        const qlr::Variable* variable = context->GetVariable(name);
        ASSERT_NE(variable, nullptr) << name;
        EXPECT_EQ(variable->GetVType(), qlr::VT_FLOAT) << name;
        EXPECT_NE(variable->flags & qlr::VF_REFERENCE, 0) << name;
    }
}

TEST_F(ScriptBindingTest, TheGameObjectsNativesDecideAsTheScriptsExpect)
{
    qlr::Instance* instance = context->New("CGame", true, nullptr);
    auto* game = dynamic_cast<CGame*>(instance);
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->AddPlayer("Neutral", 0u, 0u, 0u), nullptr);
    game->CreatePlayers();
    ASSERT_EQ(game->GetPlayerCount(), 3u);

    // The controlled player and the opponent; an index past the players is
    // a script error and changes nothing.
    const struct {
        int index;
        int controlled;
        int opponent;
        unsigned errors;
    } picks[] = {{1, 1, 2, 0}, {2, 2, 1, 0}, {7, 2, 1, 1}, {-1, 2, 1, 1}};
    for (const auto& pick : picks) {
        const unsigned before = context->GetErrorCount();
        context->CallFunction("Control", instance, pick.index);
        EXPECT_EQ(context->GetErrorCount() - before, pick.errors) << pick.index;
        EXPECT_EQ(game->GetControlledPlayer(), game->GetPlayer(unsigned(pick.controlled))) << pick.index;
        EXPECT_EQ(game->GetEnemyPlayer(), game->GetPlayer(unsigned(pick.opponent))) << pick.index;
    }

    ASSERT_NE(context->CallFunction("Modes", instance), nullptr) << LogText();
    EXPECT_EQ(game->GetControlMode(), 452);
    EXPECT_FLOAT_EQ(game->GetDayTime(), 43200.0f);

    // The stand-alone island's world file; names that leave the worlds
    // folder are refused.
    const struct {
        const char* name;
        const char* world;
    } islands[] = {{"north_east", "north.ent"}, {"north", "north"}, {"../north_x", "north"},
                   {"/etc/north", "north"}, {"C:north", "north"}};
    for (const auto& island : islands) {
        context->CallFunction("Standalone", instance, island.name);
        EXPECT_EQ(game->GetInstantMissionWorld(), island.world) << island.name;
    }
    for (const char* refused : {"../../secret.ent", "/worlds/A.ent", "D:worlds/A.ent"}) {
        context->CallFunction("Custom", instance, refused);
        EXPECT_EQ(game->GetRequestFlags(), 0) << refused;
    }
    context->CallFunction("Custom", instance, "worlds/A.ent");
    EXPECT_EQ(game->GetRequestedWorld(), "worlds/A.ent");
    instance->Delete();
}

} // namespace
