// The session-level registration as the scripts see it: the game's
// constants, the shield material variables, and the game object's natives
// that decide by themselves (the controlled player and its opponent, the
// control modes, the day time, the stand-alone island's world file and the
// world names the scripts may ask for); and the game object's methods that
// answer from the data templates, pass through the interface, keep the
// island links, check a carrier's course and play sounds.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/ScriptBinding.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "bridge_fixture.h"
#include "plat_audio.h"
#include "sound/qlr_soundshadercollection.h"
#include "sound/qlr_xaudio2sound.h"
#include "sound/qlr_xaudio2system.h"
#include "sound/qlr_xsoundref.h"
#include "sound/qlr_xsoundset.h"
#include "ZeveDed/AI/GameAIManager.h"
#include "support/recording_hud.h"
#include "support/recording_ui.h"
#include "support/tick_sound_system.h"
#include "island_identity.h"
#include "support/identity.h"
#include "template_cache.h"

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
        if (std::string(constant.name) != "ECURSOR_NONE") {
            EXPECT_TRUE(variable->IsConst()) << constant.name;
        }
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
        EXPECT_EQ(identity::SerialOf(game->GetControlledPlayer()),
                  identity::SerialOf(game->GetPlayer(unsigned(pick.controlled))))
            << pick.index;
        EXPECT_EQ(identity::SerialOf(game->GetEnemyPlayer()),
                  identity::SerialOf(game->GetPlayer(unsigned(pick.opponent))))
            << pick.index;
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

// The game object's script methods that answer from the data templates,
// pass through the interface, keep the island links and the lobby's lists,
// check a carrier's course and play sounds, each called by a compiled
// script.
const char* const kMethodsScript = R"(
vector courseFrom;
vector courseTo;
string Article(CGame g, int item)
{
    string name;
    g.ArticleName(item, name);
    return name;
}
string Layer(CGame g, int id)
{
    string name;
    g.SpawnLayerName(id, name);
    return name;
}
float Price(CGame g, int item)
{
    return g.ArticlePrice(item);
}
float Power(CGame g, int item)
{
    return g.GetWeaponPower(item);
}
int HintEx(CGame g, string text)
{
    return g.ShowHintEx(text, "set:vh_hud image:Dock", -1, 200, "a", "b", "", "d");
}
int Balloon(CGame g)
{
    return g.SetBalloonTipText("#tip", "x", "y", "", "");
}
int Dialog(CGame g, string name)
{
    return g.PlayDialog(name, "#said", 11);
}
int Menu(CGame g, int show)
{
    if (show)
        return g.ShowMainMenu();
    return g.HideMainMenu();
}
VHPlayer Controlled(CGame g)
{
    return g.GetControlledPlayer();
}
void Lobby(CGame g)
{
    g.AddMPMode("Skirmish");
    g.AddMPArena("Reef", "worlds/Reef.ent");
}
void Link(CGame g, string a, string b)
{
    g.CreateIslandLink(a, b);
}
void Unlink(CGame g)
{
    g.ClearIslandLinks();
}
int Course(CGame g)
{
    return g.CheckCarrierPosition(courseFrom, courseTo);
}
void Sound(CGame g, int game, GameEntity at, string name)
{
    if (game)
        g.PlayGameSound(at, name);
    else
        g.PlaySound(at, name);
}
void SoundEx(int scene, GameEntity at, hsoundset set, string name, int flags)
{
    PlaySoundEx(scene, at, set, name, flags, 0.5);
}
)";

constexpr const char* kMethodsCacheId = "session-script-methods";

// Its navigation knows one path length for every pair of points, and lets
// the carrier reach a point or not, as the test sets them.
class FixedNavigation : public game::GameAIManager {
public:
    float GetPathLength(const float*, const float*) const override { return pathLength; }
    bool CanCarrierReach(const float*) const override { return reachable; }
    float pathLength = -1.0f;
    bool reachable = true;
};

class ScriptMethodsTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        GetGameConstants() = GameConstants();
        GameParts parts = GetGameParts();
        parts.createHud = MakeRecordingHud;
        parts.createStrategicView = gamestandins::MakeStrategicView;
        SetGameParts(parts);
        ASSERT_TRUE(LoadAndBind(kMethodsScript)) << LogText();
        gamestandins::StepLog().clear();
        SetUIManager(&ui);
        instance = context->New("CGame", true, nullptr);
        game = dynamic_cast<CGame*>(instance);
        ASSERT_NE(game, nullptr);
    }
    void TearDown() override
    {
        if (instance)
            instance->Delete();
        SetUIManager(nullptr);
        SetAIManager(nullptr);
        BridgeTest::TearDown();
    }
    std::string Text(const qlr::Variable* result) const
    {
        return result && result->value.GetString() ? result->value.GetString() : "(none)";
    }
    void SetVector(const char* name, float x, float y)
    {
        auto* at = static_cast<float*>(context->GetVariable(name)->value.p);
        at[0] = x;
        at[1] = y;
        at[2] = 0.0f;
    }

    RecordingUIManager ui;
    qlr::Instance* instance = nullptr;
    CGame* game = nullptr;
};

TEST_F(ScriptMethodsTest, TheDataTemplatesNameArticlesAndSpawnLayersAndPriceAndWeighWeapons)
{
    const std::vector<uint8_t> cache = TemplateCache(
        {{"ImpactDamage", {{6, {{"ValueC", 40.0f}}}}},
         {"Projectile", {{5, {{"ImpactDamage", 6}}}, {8, {{"ImpactDamage", 99}}}}},
         {"WeaponData", {{7, {{"FireRate", 0.5f}}}}},
         {"ItemCategory", {{2, {}}, {3, {}}}},
         {"Item",
          {{1001, {{"Category", 2}, {"Projectile", 5}, {"WeaponData", 7}, {"ProductionValue", 250.0f}}},
           {1002, {{"Category", 2}, {"Projectile", 5}, {"WeaponData", 42}}},
           {1003, {{"Category", 2}, {"Projectile", 8}, {"WeaponData", 7}}},
           {1004, {{"Category", 2}, {"Projectile", 31}}},
           {1005, {{"Category", 3}, {"Projectile", 5}, {"ProductionValue", 75.0f}}}}},
         {"Mission", {{4, {}}}}},
        kMethodsCacheId,
        {{"Item", {{1001, {{"Title", "Deck gun"}}}}}, {"Mission", {{4, {{"Name", "Ambush"}}}}}});
    DataTemplateStore store("", cache.data(), cache.size(), kMethodsCacheId);
    ASSERT_EQ(store.Result, 0);

    // The power of a weapon item: its projectile's impact damage times its
    // rate of fire, 0.15 for a rate without weapon data, nothing without an
    // impact damage or a projectile; -1 for another category or no item.
    const struct {
        int item;
        const char* name;
        float price;
        float power;
    } items[] = {{1001, "Deck gun", 250.0f, 20.0f}, {1002, "row", 0.0f, 6.0f}, {1003, "row", 0.0f, 0.0f},
                 {1004, "row", 0.0f, 0.0f},         {1005, "row", 75.0f, -1.0f}, {77, "", -1.0f, -1.0f}};
    for (const auto& c : items) {
        EXPECT_EQ(Text(context->CallFunction("Article", instance, c.item)), c.name) << c.item;
        const qlr::Variable* price = context->CallFunction("Price", instance, c.item);
        ASSERT_NE(price, nullptr) << LogText();
        EXPECT_FLOAT_EQ(price->value.GetFloat(), c.price) << c.item;
        const qlr::Variable* power = context->CallFunction("Power", instance, c.item);
        ASSERT_NE(power, nullptr) << LogText();
        EXPECT_NEAR(power->value.GetFloat(), c.power, 1e-5f) << c.item;
    }

    // A spawn layer by its row; an id not above 0 or without a row is
    // logged and does not exist.
    const struct {
        int id;
        const char* name;
        bool logged;
    } layers[] = {{4, "Ambush", false}, {0, "DOES NOT EXIST", true}, {-3, "DOES NOT EXIST", true},
                  {9, "DOES NOT EXIST", true}};
    for (const auto& c : layers) {
        log.lines.clear();
        EXPECT_EQ(Text(context->CallFunction("Layer", instance, c.id)), c.name) << c.id;
        const std::string line = "!!! SpawnLayerName(" + std::to_string(c.id) + " == invalid ID)";
        EXPECT_EQ(LogText().find(line) != std::string::npos, c.logged) << c.id << LogText();
    }
}

TEST_F(ScriptMethodsTest, HintsBalloonsDialogsTheMenuAndTheLobbyGoToTheirOwners)
{
    // The hint with its picture, time, width and the arguments before the
    // first empty one answers its number.
    const qlr::Variable* hint = context->CallFunction("HintEx", instance, "#hint_dock");
    ASSERT_NE(hint, nullptr) << LogText();
    EXPECT_EQ(hint->value.GetInt(), 1);
    EXPECT_EQ(gamestandins::StepLog(),
              (std::vector<std::string>{"ShowHint #hint_dock [set:vh_hud image:Dock] -1.00 200 a b"}));

    // The balloon tip only over the map.
    gamestandins::StepLog().clear();
    const qlr::Variable* tip = context->CallFunction("Balloon", instance);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->value.GetInt(), 0) << "the action view";
    game->SetMapShown(true);
    EXPECT_EQ(context->CallFunction("Balloon", instance)->value.GetInt(), 1);
    EXPECT_EQ(gamestandins::StepLog(), (std::vector<std::string>{"BalloonTip #tip x y"}));

    // A dialog plays as kind 2 and answers its item, which then plays.
    gamestandins::StepLog().clear();
    const int item = context->CallFunction("Dialog", instance, "carrier_hello")->value.GetInt();
    EXPECT_EQ(item, 1);
    EXPECT_TRUE(game->DialogIsPlaying(item));
    EXPECT_EQ(gamestandins::StepLog(), (std::vector<std::string>{"PlayDialog 2 carrier_hello #said 11"}));

    // The main menu opens; it is not open to hide.
    gamestandins::StepLog().clear();
    EXPECT_EQ(context->CallFunction("Menu", instance, 1)->value.GetInt(), 1);
    EXPECT_EQ(context->CallFunction("Menu", instance, 0)->value.GetInt(), 0);
    EXPECT_EQ(gamestandins::StepLog(), (std::vector<std::string>{"ShowMainMenu"}));

    // The controlled player's script object; none without players.
    EXPECT_EQ(context->CallFunction("Controlled", instance)->value.GetPtr(), nullptr);
    ASSERT_NE(game->AddPlayer("Neutral", 0u, 0u, 0u), nullptr);
    game->CreatePlayers();
    game->SetControlledPlayer(2);
    ASSERT_NE(game->GetPlayer(2)->GetScriptObject(), nullptr);
    EXPECT_EQ(InstanceIdOf(
                  static_cast<const qlr::Instance*>(context->CallFunction("Controlled", instance)->value.GetPtr())),
              InstanceIdOf(game->GetPlayer(2)->GetScriptObject()));

    // Without an interface nothing shows.
    SetUIManager(nullptr);
    EXPECT_EQ(context->CallFunction("HintEx", instance, "#x")->value.GetInt(), 0);
    EXPECT_EQ(context->CallFunction("Balloon", instance)->value.GetInt(), 0);
    EXPECT_EQ(context->CallFunction("Dialog", instance, "x")->value.GetInt(), 0);

    // The lobby's lists belong to the framework, when there is one.
    ASSERT_NE(context->CallFunction("Lobby", instance), nullptr);
    Framework framework{nullptr};
    ASSERT_NE(context->CallFunction("Lobby", instance), nullptr);
    EXPECT_EQ(framework.GetModes(), (std::vector<std::string>{"Skirmish"}));
    ASSERT_EQ(framework.GetArenas().size(), 1u);
    EXPECT_EQ(framework.GetArenas()[0].first, "Reef");
    EXPECT_EQ(framework.GetArenas()[0].second, "worlds/Reef.ent");
}

TEST_F(ScriptMethodsTest, IslandLinksAreMadeByNameAndClearedWhole)
{
    IslandModel north("North", "north", "worlds/north.ent");
    IslandModel south("South", "south", "worlds/south.ent");
    IslandModel east("East", "east", "worlds/east.ent");
    for (IslandModel* island : {&north, &south, &east})
        game->AddIsland(island);
    auto neighbours = [](const IslandModel& island) { return island.GetNeighbors(false).size(); };

    // Names without case; an unknown name or an island to itself links
    // nothing.
    for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"north", "SOUTH"}, {"South", "East"}, {"North", "Nowhere"}, {"East", "east"}, {"South", "North"}})
        ASSERT_NE(context->CallFunction("Link", instance, a, b), nullptr) << LogText();
    EXPECT_EQ(neighbours(north), 1u);
    EXPECT_EQ(neighbours(south), 2u);
    EXPECT_EQ(neighbours(east), 1u);
    EXPECT_EQ(game->GetIslandIndex(north.GetNeighbors(false)[0]), 1);

    ASSERT_NE(context->CallFunction("Unlink", instance), nullptr);
    for (const IslandModel* island : {&north, &south, &east})
        EXPECT_EQ(neighbours(*island), 0u) << island->GetName();
    game->ClearIslands();
}

TEST_F(ScriptMethodsTest, TheCarrierCourseCheckAsksTheIslandsThenTheNavigation)
{
    IslandModel north("North", "north", "worlds/north.ent");
    IslandModel south("South", "south", "worlds/south.ent");
    north.SetPosition(qlr::Vector3(1000.0f, 1000.0f, 0.0f));
    south.SetPosition(qlr::Vector3(5000.0f, 1000.0f, 0.0f));
    game->AddIsland(&north);
    game->AddIsland(&south);
    FixedNavigation navigation;

    const struct {
        float fromX, toX;
        bool withNavigation;
        float pathLength;
        bool reachable;
        int expect;
    } cases[] = {
        {-5.0f, 1100.0f, true, 10.0f, true, -1},  // off the map: near no island
        {1100.0f, 4900.0f, true, 10.0f, true, -2}, // near two islands
        {900.0f, 1100.0f, false, 10.0f, true, -3}, // no navigation to ask
        {900.0f, 1100.0f, true, -1.0f, true, -3},  // no path
        {900.0f, 1100.0f, true, 10.0f, false, -4}, // out of the carrier's reach
        {900.0f, 1100.0f, true, 10.0f, true, 1},
    };
    for (const auto& c : cases) {
        SetAIManager(c.withNavigation ? &navigation : nullptr);
        navigation.pathLength = c.pathLength;
        navigation.reachable = c.reachable;
        SetVector("courseFrom", c.fromX, 1000.0f);
        SetVector("courseTo", c.toX, 1000.0f);
        const qlr::Variable* result = context->CallFunction("Course", instance);
        ASSERT_NE(result, nullptr) << LogText();
        EXPECT_EQ(result->value.GetInt(), c.expect) << c.fromX << " to " << c.toX;
    }
    SetAIManager(nullptr);
    game->ClearIslands();
}

TEST_F(ScriptMethodsTest, ScriptSoundsPlayAtTheGameObjectOnceAsAmbienceInTheirScene)
{
    TickSoundSystem audio;
    ASSERT_TRUE(audio.Start(folder.File("data")));
    audio->SetCurrent();

    // PlaySound in scene 4, PlayGameSound in scene 3, on the entity's
    // source or, without one, the game object's: ending the other scene
    // leaves the sound, ending its own ends it.
    auto* buoy = New<game::GameEntity>("GameEntity");
    ASSERT_NE(buoy, nullptr);
    const struct {
        int game;
        bool atEntity;
        unsigned scene, other;
    } sounds[] = {{0, false, 4, 3}, {1, false, 3, 4}, {0, true, 4, 3}, {1, true, 3, 4}};
    for (const auto& c : sounds) {
        qlr::XSoundSource* source = c.atEntity ? static_cast<qlr::XSoundSource*>(buoy) : &game->GetSoundSource();
        qlr::Instance* at = c.atEntity ? buoy : nullptr;
        ASSERT_NE(context->CallFunction("Sound", instance, c.game, at, "tick"), nullptr) << LogText();
        const qlr::uint* handles = nullptr;
        ASSERT_EQ(audio->GetSourceHandles(source, &handles), 1u) << c.game << c.atEntity;
        const qlr::XSound* sound = audio->GetSound(handles[0]);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetFlags() & 0x0FFF0000u, CGame::ScriptSoundFlags) << c.game << c.atEntity;
        audio->EndSounds(c.other);
        EXPECT_EQ(audio->GetSourceHandles(source, &handles), 1u) << c.game << c.atEntity;
        audio->EndSounds(c.scene);
        EXPECT_EQ(audio->GetSourceHandles(source, &handles), 0u) << c.game << c.atEntity;
    }
    buoy->Delete();
    // A sound that no shader has plays nothing; the game object ends its
    // sounds as it goes.
    qlr::XSoundSource& source = game->GetSoundSource();
    ASSERT_NE(context->CallFunction("Sound", instance, 0, static_cast<qlr::Instance*>(nullptr), "nothing"), nullptr);
    EXPECT_EQ(source.GetNumSoundRefs(), 0u);
    ASSERT_NE(context->CallFunction("Sound", instance, 0, static_cast<qlr::Instance*>(nullptr), "tick"), nullptr);
    EXPECT_EQ(source.GetNumSoundRefs(), 1u);
    const qlr::uint* left = nullptr;
    const qlr::uint playing = audio->GetSourceHandles(&source, &left) == 1u ? left[0] : 0u;
    ASSERT_NE(playing, 0u);
    instance->Delete();
    instance = nullptr;
    EXPECT_EQ(audio->GetSound(playing), nullptr);
}

TEST_F(ScriptMethodsTest, PlaySoundExPlaysInTheGivenSceneFromTheSetOrByNameAtTheEntityOrWithoutAPosition)
{
    auto* buoy = New<game::GameEntity>("GameEntity");
    ASSERT_NE(buoy, nullptr);
    void* const noSet = nullptr;
    // Without a sound system nothing plays and nothing fails.
    ASSERT_NE(context->CallFunction("SoundEx", 0, static_cast<qlr::Instance*>(buoy), noSet, "tick", 0), nullptr)
        << LogText();

    TickSoundSystem audio;
    ASSERT_TRUE(audio.Start(folder.File("data")));
    audio->SetCurrent();
    // A spatial sound: at an entity it keeps its position, without one it
    // plays as ambience.
    fsfix::Write(folder.File("data/sounds/p.h"), "sound \"ping\"\n{\n  \"fx/tick\"\n  type spatial\n}\n");
    const std::unique_ptr<qlr::SoundShaderCollection> spatial(audio->LoadShaderSources(qlr::CStr("sounds/p.h")));
    ASSERT_TRUE(spatial && audio->LoadShaders(spatial.get()));
    fsfix::Write(folder.File("data/sounds/sets.xml"),
                 "<definitions><setdef name=\"buoy\"><sound id=\"bell\"/></setdef></definitions>");
    fsfix::Write(folder.File("data/sets/buoy.sset"),
                 "<soundset def=\"buoy\"><sound id=\"bell\" shader=\"ping\"/></soundset>");
    ASSERT_TRUE(audio->LoadSoundsetDefinitions(qlr::CStr("sounds/sets.xml")));
    qlr::XSoundset* set = audio->GetSoundset(qlr::CStr("sets/buoy.sset"));
    ASSERT_NE(set, nullptr);

    // A sound of the set by its identifier there, or a shader by name; at
    // the entity, or without one as a sound without a position.
    const struct {
        int scene;
        bool atEntity, fromSet;
        const char* name;
        int flags;
        bool plays;
    } cases[] = {
        {2, false, false, "ping", 0x10000, true}, {1, true, false, "ping", 0, true},
        {0, true, true, "bell", 0, true},         {3, false, true, "bell", 0x10000, true},
        {0, true, true, "ping", 0, false},        // the set has no sound "ping"
        {0, true, false, "bell", 0, false},       // no shader is named "bell"
    };
    for (const auto& c : cases) {
        const qlr::XSoundRef* slot = audio->GetFreeList().head;
        const unsigned freeBefore = audio->GetFreeList().count;
        qlr::Instance* at = c.atEntity ? buoy : nullptr;
        void* const from = c.fromSet ? static_cast<void*>(set) : nullptr;
        ASSERT_NE(context->CallFunction("SoundEx", c.scene, at, from, c.name, c.flags), nullptr) << LogText();
        const std::string label = std::string(c.name) + (c.atEntity ? " at the buoy" : "") + (c.fromSet ? " from the set" : "");
        if (!c.plays) {
            EXPECT_EQ(audio->GetFreeList().count, freeBefore) << label;
            continue;
        }
        ASSERT_EQ(audio->GetFreeList().count, freeBefore - 1) << label;
        ASSERT_NE(slot->sound, nullptr) << label;
        EXPECT_EQ(slot->GetScene(), unsigned(c.scene)) << label;
        const unsigned flags = slot->sound->GetFlags();
        EXPECT_EQ((flags & CGame::SoundWithoutEntityFlag) != 0, !c.atEntity) << label;
        EXPECT_EQ(flags & 0x10000u, unsigned(c.flags & 0x10000)) << label;
        const qlr::uint* handles = nullptr;
        EXPECT_EQ(audio->GetSourceHandles(buoy, &handles), c.atEntity ? 1u : 0u) << label;
        audio->EndSounds(unsigned(c.scene));
    }
    set->Release();
    buoy->Delete();
}

} // namespace

